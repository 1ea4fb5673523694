// Draws the document as the tool's PNG pictures draw it: each mesh as its Coons patches
// (rows of j, each from low i to high i, later patches on top), colours interpolated
// bilinearly across a patch, one object at a time with its opacity and blending mode on a
// white page; art that is no mesh as a grey outline of its bounds.
//
// Each patch is cut into small cells whose corners lie on the Coons surface; each cell is
// two Gouraud-shaded triangles sampled at pixel centres. The cells are kept about four
// pixels wide, which matches the tool's cairo pictures to well under one level per channel
// on average.
"use strict";

const QuibRaster = (() => {
  const REALS = 13;  // per vertex: anchor, four control points (i-, i+, j-, j+), r, g, b
  const SEG_I_MINUS = 2, SEG_I_PLUS = 4, SEG_J_MINUS = 6, SEG_J_PLUS = 8;
  const BLEND = ["source-over", "multiply", "screen", "overlay", "darken", "lighten",
                 "color-dodge", "color-burn", "hard-light", "soft-light", "difference",
                 "exclusion", "hue", "saturation", "color", "luminosity"];
  const MAX_CUTS = 24;

  const weights = [];  // weights[n][a]: the four cubic Bernstein weights at a / n
  for (let n = 0; n <= MAX_CUTS; ++n) {
    const row = [];
    for (let a = 0; a <= n; ++a) {
      const t = n === 0 ? 0 : a / n, s = 1 - t;
      row.push([s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t]);
    }
    weights.push(row);
  }

  // The grid of one patch: points and colours, row b (along j) by column a.
  const SIZE = (MAX_CUTS + 1) * (MAX_CUTS + 1);
  const gx = new Float64Array(SIZE), gy = new Float64Array(SIZE);
  const gr = new Float64Array(SIZE), gg = new Float64Array(SIZE), gb = new Float64Array(SIZE);
  // The patch's four sides as cubic curves, x then y, 4 points each: s0 from v0 to v1 and
  // s1 from v3 to v2 (both along i), d0 from v0 to v3 and d1 from v1 to v2 (along j).
  const side = new Float64Array(32);
  const S0 = 0, S1 = 8, D0 = 16, D1 = 24;

  // One Gouraud-shaded triangle of grid points p, q, r, sampled at pixel centres.
  function triangle(layer, ids, id, width, height, p, q, r) {
    const x0 = gx[p], y0 = gy[p], x1 = gx[q], y1 = gy[q], x2 = gx[r], y2 = gy[r];
    const area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (!(Math.abs(area) > 1e-12)) return;  // also false for NaN
    const minX = Math.max(0, Math.ceil(Math.min(x0, x1, x2) - 0.5));
    const maxX = Math.min(width - 1, Math.floor(Math.max(x0, x1, x2) - 0.5));
    const minY = Math.max(0, Math.ceil(Math.min(y0, y1, y2) - 0.5));
    const maxY = Math.min(height - 1, Math.floor(Math.max(y0, y1, y2) - 0.5));
    if (minX > maxX || minY > maxY) return;
    const inv = 1 / area, eps = -1e-7;
    const r0 = gr[p], g0 = gg[p], b0 = gb[p];
    const dr1 = gr[q] - r0, dg1 = gg[q] - g0, db1 = gb[q] - b0;
    const dr2 = gr[r] - r0, dg2 = gg[r] - g0, db2 = gb[r] - b0;
    // Barycentric weights of q and r are affine in x: step them along each row.
    const a1 = (y2 - y0) * inv, a2 = (y0 - y1) * inv;
    for (let y = minY; y <= maxY; ++y) {
      const py = y + 0.5 - y0, px = minX + 0.5 - x0;
      let w1 = (px * (y2 - y0) - py * (x2 - x0)) * inv;
      let w2 = (py * (x1 - x0) - px * (y1 - y0)) * inv;
      let at = y * width + minX;
      for (let x = minX; x <= maxX; ++x, ++at, w1 += a1, w2 += a2) {
        if (w1 < eps || w2 < eps || 1 - w1 - w2 < eps) continue;
        const o = at * 4;
        layer[o] = r0 + w1 * dr1 + w2 * dr2 + 0.5;
        layer[o + 1] = g0 + w1 * dg1 + w2 * dg2 + 0.5;
        layer[o + 2] = b0 + w1 * db1 + w2 * db2 + 0.5;
        layer[o + 3] = 255;
        ids[at] = id;
      }
    }
  }

  // Draws one mesh into `layer`; returns its pixel bounds [x0, y0, x1, y1] or null.
  function drawMesh(layer, ids, id, width, height, art, reals, scale, pageHeight) {
    const nj1 = art.nj + 1, first = art.offset;
    let bx0 = Infinity, by0 = Infinity, bx1 = -Infinity, by1 = -Infinity;
    // Fills side curve `at` from vertex v (anchor, then its control point `leave`) to vertex
    // w (its control point `arrive`, then its anchor), in pixels.
    const curve = (at, v, leave, w, arrive) => {
      const bv = (first + v) * REALS, bw = (first + w) * REALS;
      side[at] = reals[bv] * scale;
      side[at + 1] = reals[bv + leave] * scale;
      side[at + 2] = reals[bw + arrive] * scale;
      side[at + 3] = reals[bw] * scale;
      side[at + 4] = (pageHeight - reals[bv + 1]) * scale;
      side[at + 5] = (pageHeight - reals[bv + leave + 1]) * scale;
      side[at + 6] = (pageHeight - reals[bw + arrive + 1]) * scale;
      side[at + 7] = (pageHeight - reals[bw + 1]) * scale;
    };
    for (let j = 0; j < art.nj; ++j) {
      for (let i = 0; i < art.ni; ++i) {
        const v0 = i * nj1 + j, v1 = v0 + nj1, v2 = v1 + 1, v3 = v0 + 1;
        curve(S0, v0, SEG_I_PLUS, v1, SEG_I_MINUS);
        curve(S1, v3, SEG_I_PLUS, v2, SEG_I_MINUS);
        curve(D0, v0, SEG_J_PLUS, v3, SEG_J_MINUS);
        curve(D1, v1, SEG_J_PLUS, v2, SEG_J_MINUS);
        let length = 0, minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
        for (let c = 0; c < 32; c += 8) {
          let polygon = 0;
          for (let k = 0; k < 4; ++k) {
            const x = side[c + k], y = side[c + 4 + k];
            if (k > 0) {
              const dx = x - side[c + k - 1], dy = y - side[c + 3 + k];
              polygon += Math.sqrt(dx * dx + dy * dy);
            }
            if (x < minX) minX = x;
            if (x > maxX) maxX = x;
            if (y < minY) minY = y;
            if (y > maxY) maxY = y;
          }
          if (polygon > length) length = polygon;
        }
        if (!(maxX >= 0 && minX < width && maxY >= 0 && minY < height)) continue;  // off the page, or NaN
        if (minX < bx0) bx0 = minX;
        if (minY < by0) by0 = minY;
        if (maxX > bx1) bx1 = maxX;
        if (maxY > by1) by1 = maxY;
        const n = Math.max(1, Math.min(MAX_CUTS, Math.ceil(length / 4)));
        const w = weights[n];
        const c0 = (first + v0) * REALS + 10, c1 = (first + v1) * REALS + 10;
        const c2 = (first + v2) * REALS + 10, c3 = (first + v3) * REALS + 10;
        let g = 0;
        for (let b = 0; b <= n; ++b) {
          const v = b / n, wv = w[b];
          const d0x = wv[0] * side[D0] + wv[1] * side[D0 + 1] + wv[2] * side[D0 + 2] + wv[3] * side[D0 + 3];
          const d0y = wv[0] * side[D0 + 4] + wv[1] * side[D0 + 5] + wv[2] * side[D0 + 6] + wv[3] * side[D0 + 7];
          const d1x = wv[0] * side[D1] + wv[1] * side[D1 + 1] + wv[2] * side[D1 + 2] + wv[3] * side[D1 + 3];
          const d1y = wv[0] * side[D1 + 4] + wv[1] * side[D1 + 5] + wv[2] * side[D1 + 6] + wv[3] * side[D1 + 7];
          for (let a = 0; a <= n; ++a, ++g) {
            const u = a / n, wu = w[a];
            const k00 = (1 - u) * (1 - v), k10 = u * (1 - v), k11 = u * v, k01 = (1 - u) * v;
            const s0x = wu[0] * side[S0] + wu[1] * side[S0 + 1] + wu[2] * side[S0 + 2] + wu[3] * side[S0 + 3];
            const s0y = wu[0] * side[S0 + 4] + wu[1] * side[S0 + 5] + wu[2] * side[S0 + 6] + wu[3] * side[S0 + 7];
            const s1x = wu[0] * side[S1] + wu[1] * side[S1 + 1] + wu[2] * side[S1 + 2] + wu[3] * side[S1 + 3];
            const s1y = wu[0] * side[S1 + 4] + wu[1] * side[S1 + 5] + wu[2] * side[S1 + 6] + wu[3] * side[S1 + 7];
            gx[g] = (1 - v) * s0x + v * s1x + (1 - u) * d0x + u * d1x -
                    (k00 * side[S0] + k10 * side[S0 + 3] + k11 * side[S1 + 3] + k01 * side[S1]);
            gy[g] = (1 - v) * s0y + v * s1y + (1 - u) * d0y + u * d1y -
                    (k00 * side[S0 + 4] + k10 * side[S0 + 7] + k11 * side[S1 + 7] + k01 * side[S1 + 4]);
            gr[g] = 255 * (k00 * reals[c0] + k10 * reals[c1] + k11 * reals[c2] + k01 * reals[c3]);
            gg[g] = 255 * (k00 * reals[c0 + 1] + k10 * reals[c1 + 1] + k11 * reals[c2 + 1] + k01 * reals[c3 + 1]);
            gb[g] = 255 * (k00 * reals[c0 + 2] + k10 * reals[c1 + 2] + k11 * reals[c2 + 2] + k01 * reals[c3 + 2]);
          }
        }
        for (let b = 0; b < n; ++b) {
          for (let a = 0; a < n; ++a) {
            const p00 = b * (n + 1) + a, p10 = p00 + 1, p01 = p00 + n + 1, p11 = p01 + 1;
            triangle(layer, ids, id, width, height, p00, p10, p11);
            triangle(layer, ids, id, width, height, p00, p11, p01);
          }
        }
      }
    }
    if (bx0 > bx1) return null;
    const x0 = Math.max(0, Math.floor(bx0)), y0 = Math.max(0, Math.floor(by0));
    const x1 = Math.min(width, Math.ceil(bx1) + 1), y1 = Math.min(height, Math.ceil(by1) + 1);
    return x0 < x1 && y0 < y1 ? [x0, y0, x1, y1] : null;
  }

  let scratch = null;  // the layer and its canvas, kept between frames of one size

  // Draws the page onto `canvas` at `scale` pixels per point. Returns, per pixel, 1 + the
  // index of the topmost mesh drawn there (0: none), for picking with the mouse.
  function render(canvas, page, arts, reals, scale) {
    const width = Math.max(1, Math.round(page.width * scale));
    const height = Math.max(1, Math.round(page.height * scale));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!scratch || scratch.width !== width || scratch.height !== height) {
      const layerCanvas = document.createElement("canvas");
      layerCanvas.width = width;
      layerCanvas.height = height;
      scratch = {width, height, canvas: layerCanvas, context: layerCanvas.getContext("2d"),
                 image: new ImageData(width, height)};
    }
    // A fresh buffer per frame: the page keeps the last one for picking.
    const ctx = canvas.getContext("2d");
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    ctx.fillStyle = "#fff";
    ctx.fillRect(0, 0, width, height);
    const ids = new Int32Array(width * height);
    const data = scratch.image.data;
    arts.forEach((art, index) => {
      if (art.offset === undefined) {
        const [left, top, right, bottom] = art.bounds || [0, 0, 0, 0];
        ctx.globalAlpha = 1;
        ctx.globalCompositeOperation = "source-over";
        ctx.strokeStyle = "rgba(128, 128, 128, 0.8)";
        ctx.lineWidth = 1;
        ctx.strokeRect(left * scale, (page.height - top) * scale, (right - left) * scale,
                       (top - bottom) * scale);
        return;
      }
      const box = drawMesh(data, ids, index + 1, width, height, art, reals, scale, page.height);
      if (!box) return;
      const [x0, y0, x1, y1] = box;
      scratch.context.putImageData(scratch.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
      for (let y = y0; y < y1; ++y) data.fill(0, (y * width + x0) * 4, (y * width + x1) * 4);
      ctx.globalAlpha = Math.min(1, Math.max(0, Number.isFinite(art.opacity) ? art.opacity : 0));
      ctx.globalCompositeOperation = BLEND[art.blend] || "source-over";
      ctx.drawImage(scratch.canvas, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
      scratch.context.clearRect(x0, y0, x1 - x0, y1 - y0);
    });
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    return ids;
  }

  // The outline of each selected mesh (its boundary curves) and its corner anchors.
  function renderSelection(canvas, page, arts, reals, scale) {
    canvas.width = Math.max(1, Math.round(page.width * scale));
    canvas.height = Math.max(1, Math.round(page.height * scale));
    const ctx = canvas.getContext("2d");
    ctx.strokeStyle = "#1473e6";
    ctx.fillStyle = "#1473e6";
    ctx.lineWidth = 1.25;
    for (const art of arts) {
      if (!art.selected) continue;
      if (art.offset === undefined) {
        const [left, top, right, bottom] = art.bounds || [0, 0, 0, 0];
        ctx.strokeRect(left * scale, (page.height - top) * scale, (right - left) * scale,
                       (top - bottom) * scale);
        continue;
      }
      const nj1 = art.nj + 1;
      const P = (i, j, slot) => {
        const base = (art.offset + i * nj1 + j) * REALS + slot;
        return [reals[base] * scale, (page.height - reals[base + 1]) * scale];
      };
      ctx.beginPath();
      ctx.moveTo(...P(0, 0, 0));
      const edge = (from, to, leave, arrive) => {
        ctx.bezierCurveTo(...P(...from, leave), ...P(...to, arrive), ...P(...to, 0));
      };
      for (let i = 0; i < art.ni; ++i) edge([i, 0], [i + 1, 0], SEG_I_PLUS, SEG_I_MINUS);
      for (let j = 0; j < art.nj; ++j) edge([art.ni, j], [art.ni, j + 1], SEG_J_PLUS, SEG_J_MINUS);
      for (let i = art.ni; i > 0; --i) edge([i, art.nj], [i - 1, art.nj], SEG_I_MINUS, SEG_I_PLUS);
      for (let j = art.nj; j > 0; --j) edge([0, j], [0, j - 1], SEG_J_MINUS, SEG_J_PLUS);
      ctx.closePath();
      ctx.stroke();
      for (const [i, j] of [[0, 0], [art.ni, 0], [art.ni, art.nj], [0, art.nj]]) {
        const [x, y] = P(i, j, 0);
        ctx.fillRect(x - 2.5, y - 2.5, 5, 5);
      }
    }
  }

  return {render, renderSelection, REALS};
})();
