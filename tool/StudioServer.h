// quibmesh studio: a web server on the loopback interface that serves the studio's page
// and hands the page's requests to the host (StudioSession).
#pragma once

#include <string>

#include "StudioSession.h"

namespace quibtool {

struct StudioServerOptions {
  int port = 0;  // 0: a free port
};

// The security rules every request must pass, given the port the server listens on:
// the path begins with /s/TOKEN/, the Host header names the loopback address (or
// localhost) with that port, and the Origin and Sec-Fetch-Site headers, when they are
// there, say the request comes from this server's own page. Returns "" or why the
// request is refused.
std::string RefusalOf(const std::string& path, const std::string& host, const std::string& origin,
                      const std::string& fetchSite, const std::string& token, int port);

// Serves until SIGINT or SIGTERM; prints the page's address (with the session token)
// on standard output. Throws ToolError when the session cannot start or the port
// cannot be bound.
int RunStudio(const StudioOptions& session, const StudioServerOptions& server);

}  // namespace quibtool
