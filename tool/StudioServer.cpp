#include "StudioServer.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <random>

#include "StudioAssets.h"
#include "ToolError.h"

namespace quibtool {
namespace {

using nlohmann::json;

// A document upload, and any other request's body.
constexpr size_t kMaxDocumentBytes = size_t(64) << 20;
// JsonRequest applies this 64 KiB limit to the small API bodies. The 64 MiB limit is set for the
// server as a whole so that api/open can take a whole document.
constexpr size_t kMaxRequestBytes = size_t(64) << 10;

// 256 random bits as 64 hexadecimal digits.
std::string NewToken() {
  // Draws eight 32-bit words and writes each word's nibbles lowest first, giving 8 × 8 = 64
  // hexadecimal digits.
  std::random_device device;
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 8; ++word) {
    uint32_t bits = device();
    for (int nibble = 0; nibble < 8; ++nibble) token.push_back(kHex[(bits >> (4 * nibble)) & 15]);
  }
  return token;
}

// Compares in time that does not depend on where the texts differ.
bool SameSecret(const std::string& given, const std::string& secret) {
  // Different lengths return at once. For equal lengths the loop ORs every byte's XOR into
  // difference, with no early exit, so the result is 0 only when all bytes match.
  if (given.size() != secret.size()) return false;
  unsigned char difference = 0;
  for (size_t n = 0; n < secret.size(); ++n)
    difference |= static_cast<unsigned char>(given[n] ^ secret[n]);
  return difference == 0;
}

// Keeps letters, digits, '.', '-' and '_' and writes every other byte as %XX in upper-case hex,
// byte by byte, so UTF-8 text is encoded as its bytes: "a b" becomes "a%20b".
std::string PercentEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

void Send(httplib::Response& response, const StudioReply& reply) {
  response.status = reply.status;
  // A download gets two names. filename has every byte outside printable ASCII, the space and '%'
  // turned into '_', and filename* holds the full UTF-8 name percent-encoded; "my mesh.svg" gives
  // filename="my_mesh.svg" and filename*=UTF-8''my%20mesh.svg.
  if (!reply.filename.empty()) {
    std::string ascii;
    for (char c : reply.filename) ascii.push_back(c > 32 && c < 127 && c != '%' ? c : '_');
    response.set_header("Content-Disposition", "attachment; filename=\"" + ascii +
                                                   "\"; filename*=UTF-8''" +
                                                   PercentEncoded(reply.filename));
  }
  response.set_content(reply.body, reply.contentType.c_str());
}

// A plain-text reply with a trailing newline and no download name.
StudioReply Refused(int status, const std::string& message) {
  return StudioReply{status, "text/plain; charset=utf-8", message + "\n", ""};
}

// A request whose body is a small JSON object for the host.
StudioRequest JsonRequest(StudioAsk ask, const httplib::Request& request, StudioReply* refusal) {
  // On success *refusal is left as the caller made it, with StudioReply's default status 200.
  // Otherwise it is set to 413 or 400; out is returned in both cases.
  StudioRequest out;
  out.ask = ask;
  if (request.body.size() > kMaxRequestBytes) {
    *refusal = Refused(413, "the request is too large");
    return out;
  }
  // Parsing without exceptions turns malformed text into a discarded value. A valid non-object
  // such as [1,2] is refused as well.
  out.args = json::parse(request.body, nullptr, false);
  if (out.args.is_discarded() || !out.args.is_object())
    *refusal = Refused(400, "the request's body must be a JSON object");
  return out;
}

}  // namespace

std::string RefusalOf(const std::string& path, const std::string& host, const std::string& origin,
                      const std::string& fetchSite, const std::string& token, int port) {
  // The checks run in a fixed order (Host, Origin, Sec-Fetch-Site, then the token), and the first
  // one that fails gives the reason.
  const std::string portText = std::to_string(port);
  // A page of another site that had its name resolve to this machine names that site.
  if (host != "127.0.0.1:" + portText && host != "localhost:" + portText)
    return "the Host header must name this server, 127.0.0.1:" + portText;
  // A missing Origin passes, as it does for a plain navigation to the address.
  if (!origin.empty() && origin != "http://127.0.0.1:" + portText &&
      origin != "http://localhost:" + portText)
    return "requests from other sites are refused";
  // Browsers send "none" for a navigation the user starts, such as typing the address.
  if (!fetchSite.empty() && fetchSite != "same-origin" && fetchSite != "none")
    return "requests from other sites are refused";
  const std::string prefix = "/s/";
  // The path must hold "/s/", then exactly token.size() characters equal to the token, then '/'.
  // With a 64-digit token that is at least 68 characters, and the size test comes first so that
  // substr and the index after it stay in range.
  if (path.size() < prefix.size() + token.size() + 1 || path.compare(0, 3, prefix) != 0 ||
      !SameSecret(path.substr(prefix.size(), token.size()), token) ||
      path[prefix.size() + token.size()] != '/')
    return "this address needs the session token that quibmesh studio printed";
  return "";
}

int RunStudio(const StudioOptions& sessionOptions, const StudioServerOptions& serverOptions) {
  // One thread waits for the stop signals; every other thread, made after this, has them
  // blocked, so the server and the host stop in order.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // pthread_sigmask sets only the calling thread's mask, and threads made later start with a copy
  // of it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Declared before server, so it is destroyed after the server, when no handler can still call
  // Handle. A module that fails to load throws before any port is bound.
  StudioSession session(sessionOptions);
  httplib::Server server;
  const std::string token = NewToken();
  int port = serverOptions.port;
  // bind_to_any_port returns the port it chose, or a negative number on failure. A failed fixed
  // bind is turned into -1 so that one test covers both cases.
  if (port == 0)
    port = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port))
    port = -1;
  if (port <= 0)
    throw ToolError(kExitUsage, "cannot listen on 127.0.0.1:" + std::to_string(serverOptions.port) +
                                    " (is the port in use?)");
  const std::string base = "/s/" + token + "/";

  server.set_payload_max_length(kMaxDocumentBytes);
  server.set_keep_alive_max_count(100000);
  // Every response, including refusals and assets, is kept out of caches, cannot be framed, and
  // limits the page to loading and connecting to this origin.
  server.set_default_headers({
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Content-Security-Policy",
       "default-src 'self'; img-src 'self' blob: data:; connect-src 'self'; "
       "frame-ancestors 'none'; base-uri 'none'; form-action 'none'"},
  });
  // Runs before route matching. Returning Unhandled lets routing go on, and Handled ends the
  // request with the 403 already written.
  server.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
    std::string why = RefusalOf(request.path, request.get_header_value("Host"),
                                request.get_header_value("Origin"),
                                request.get_header_value("Sec-Fetch-Site"), token, port);
    if (why.empty()) return httplib::Server::HandlerResponse::Unhandled;
    Send(response, Refused(403, why));
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        Send(response, Refused(500, "the request could not be handled"));
      });
  // Fills in a message only when the response has no body yet, so a reply that already carries its
  // own text keeps it.
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty())
      Send(response, Refused(response.status, "the request is not understood"));
  });

  for (const StudioAsset& asset : StudioAssets()) {
    std::string path = asset.path;
    // index.html is served at the base address itself, and every other asset at base plus its
    // path.
    std::string pattern = base + (path == "index.html" ? "" : path);
    // Route patterns are regular expressions, so a backslash goes before each '.'. The search
    // resumes two characters on, past the inserted backslash and the dot: "app.js" becomes
    // "app\.js".
    for (size_t at = pattern.find('.'); at != std::string::npos; at = pattern.find('.', at + 2))
      pattern.insert(at, "\\");
    server.Get(pattern, [&asset](const httplib::Request&, httplib::Response& response) {
      response.set_content(reinterpret_cast<const char*>(asset.bytes), asset.size,
                           asset.contentType);
    });
  }
  // A default StudioRequest asks for kState, which the session answers with a frame.
  server.Get(base + "api/state", [&](const httplib::Request&, httplib::Response& response) {
    Send(response, session.Handle(StudioRequest{}));
  });
  const std::pair<const char*, StudioAsk> kPosts[] = {
      {"api/select", StudioAsk::kSelect},
      {"api/menu", StudioAsk::kMenu},
      {"api/dialog", StudioAsk::kDialog},
  };
  for (const auto& [path, ask] : kPosts) {
    // Copied into a plain variable because a C++17 lambda cannot capture a structured binding.
    StudioAsk kind = ask;
    server.Post(base + path, [&, kind](const httplib::Request& request,
                                       httplib::Response& response) {
      StudioReply refusal;
      StudioRequest studioRequest = JsonRequest(kind, request, &refusal);
      // A refusal left at its default status of 200 means the body was accepted.
      Send(response, refusal.status != 200 ? refusal : session.Handle(std::move(studioRequest)));
    });
  }
  // The document travels as the raw body, with its file name in the query string. Only the
  // server-wide 64 MiB limit applies to it, not kMaxRequestBytes.
  server.Post(base + "api/open", [&](const httplib::Request& request, httplib::Response& response) {
    StudioRequest open;
    open.ask = StudioAsk::kOpen;
    open.args = {{"name", request.get_param_value("name")}};
    open.body = request.body;
    Send(response, session.Handle(std::move(open)));
  });
  // A GET, so the page can fetch it as a plain download link; the reply carries the file name for
  // Content-Disposition.
  server.Get(base + "api/save", [&](const httplib::Request& request, httplib::Response& response) {
    StudioRequest save;
    save.ask = StudioAsk::kSave;
    save.args = {{"format", request.get_param_value("format")}};
    Send(response, session.Handle(std::move(save)));
  });

  // Listens on its own thread because this thread must stay in sigwait.
  std::thread listener([&server] { server.listen_after_bind(); });
  std::cout << "Quib Mesh Studio: http://127.0.0.1:" << port << base << "\n"
            << "Open that address in a web browser; Ctrl+C stops the studio." << std::endl;
  int signal = 0;
  sigwait(&stopSignals, &signal);
  // stop makes listen_after_bind return, so the join below can finish.
  server.stop();
  listener.join();
  std::cout << "stopped" << std::endl;
  return kExitOk;
}

}  // namespace quibtool
