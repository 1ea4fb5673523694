// Draws the document as the tool's PNG pictures draw it: each mesh as its Coons patches
// (rows of j, each from low i to high i, later patches on top), colours interpolated
// bilinearly across a patch, one object at a time with its opacity and blending mode on a
// white page; art that is no mesh as a grey outline of its bounds.
//
// Each patch is cut into small cells whose corners lie on the Coons surface; each cell is
// two Gouraud-shaded triangles sampled at pixel centres. The cells are kept about three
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

  // One Gouraud-shaded triangle, sampled at pixel centres, into an RGBA layer.
  function triangle(layer, ids, id, width, height, x0, y0, c0, x1, y1, c1, x2, y2, c2) {
    const area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (!(Math.abs(area) > 1e-12)) return;  // also false for NaN
    const minX = Math.max(0, Math.ceil(Math.min(x0, x1, x2) - 0.5));
    const maxX = Math.min(width - 1, Math.floor(Math.max(x0, x1, x2) - 0.5));
    const minY = Math.max(0, Math.ceil(Math.min(y0, y1, y2) - 0.5));
    const maxY = Math.min(height - 1, Math.floor(Math.max(y0, y1, y2) - 0.5));
    if (minX > maxX || minY > maxY) return;
    const inv = 1 / area, eps = -1e-7;
    // Barycentric weights are affine in x: step them along each row.
    const a0 = (y1 - y2) * inv, a1 = (y2 - y0) * inv;
    for (let y = minY; y <= maxY; ++y) {
      const py = y + 0.5, px = minX + 0.5;
      let w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) * inv;
      let w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) * inv;
      let at = y * width + minX;
      for (let x = minX; x <= maxX; ++x, ++at, w0 += a0, w1 += a1) {
        const w2 = 1 - w0 - w1;
        if (w0 < eps || w1 < eps || w2 < eps) continue;
        const p = at * 4;
        layer[p] = w0 * c0[0] + w1 * c1[0] + w2 * c2[0] + 0.5;
        layer[p + 1] = w0 * c0[1] + w1 * c1[1] + w2 * c2[1] + 0.5;
        layer[p + 2] = w0 * c0[2] + w1 * c1[2] + w2 * c2[2] + 0.5;
        layer[p + 3] = 255;
        ids[at] = id;
      }
    }
  }

  function bezier(w, p0, p1, p2, p3) {
    return w[0] * p0 + w[1] * p1 + w[2] * p2 + w[3] * p3;
  }

  // Draws one mesh into `layer`; returns its pixel bounds [x0, y0, x1, y1] or null.
  function drawMesh(layer, ids, id, width, height, art, reals, scale, pageHeight) {
    const nj1 = art.nj + 1;
    const X = (n, slot) => reals[(art.offset + n) * REALS + slot] * scale;
    const Y = (n, slot) => (pageHeight - reals[(art.offset + n) * REALS + slot + 1]) * scale;
    let bx0 = Infinity, by0 = Infinity, bx1 = -Infinity, by1 = -Infinity;
    const px = new Float64Array(12), py = new Float64Array(12);
    const gx = [], gy = [], gc = [];
    for (let j = 0; j < art.nj; ++j) {
      for (let i = 0; i < art.ni; ++i) {
        const v0 = i * nj1 + j, v1 = (i + 1) * nj1 + j, v2 = (i + 1) * nj1 + j + 1,
              v3 = i * nj1 + j + 1;
        // The four sides as cubic curves: s0 from v0 to v1, s1 from v3 to v2 (both along i),
        // d0 from v0 to v3, d1 from v1 to v2 (both along j).
        const s0 = [[X(v0, 0), X(v0, SEG_I_PLUS), X(v1, SEG_I_MINUS), X(v1, 0)],
                    [Y(v0, 0), Y(v0, SEG_I_PLUS), Y(v1, SEG_I_MINUS), Y(v1, 0)]];
        const s1 = [[X(v3, 0), X(v3, SEG_I_PLUS), X(v2, SEG_I_MINUS), X(v2, 0)],
                    [Y(v3, 0), Y(v3, SEG_I_PLUS), Y(v2, SEG_I_MINUS), Y(v2, 0)]];
        const d0 = [[X(v0, 0), X(v0, SEG_J_PLUS), X(v3, SEG_J_MINUS), X(v3, 0)],
                    [Y(v0, 0), Y(v0, SEG_J_PLUS), Y(v3, SEG_J_MINUS), Y(v3, 0)]];
        const d1 = [[X(v1, 0), X(v1, SEG_J_PLUS), X(v2, SEG_J_MINUS), X(v2, 0)],
                    [Y(v1, 0), Y(v1, SEG_J_PLUS), Y(v2, SEG_J_MINUS), Y(v2, 0)]];
        let length = 0, minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
        for (const side of [s0, s1, d0, d1]) {
          const [xs, ys] = side;
          length = Math.max(length, Math.hypot(xs[1] - xs[0], ys[1] - ys[0]) +
                                     Math.hypot(xs[2] - xs[1], ys[2] - ys[1]) +
                                     Math.hypot(xs[3] - xs[2], ys[3] - ys[2]));
          for (let k = 0; k < 4; ++k) {
            minX = Math.min(minX, xs[k]); maxX = Math.max(maxX, xs[k]);
            minY = Math.min(minY, ys[k]); maxY = Math.max(maxY, ys[k]);
          }
        }
        if (!(maxX >= 0 && minX < width && maxY >= 0 && minY < height)) continue;  // off the page or NaN
        bx0 = Math.min(bx0, minX); by0 = Math.min(by0, minY);
        bx1 = Math.max(bx1, maxX); by1 = Math.max(by1, maxY);
        const n = Math.max(1, Math.min(MAX_CUTS, Math.ceil(length / 3)));
        const w = weights[n];
        const col = [v0, v1, v2, v3].map(v => {
          const base = (art.offset + v) * REALS + 10;
          return [reals[base] * 255, reals[base + 1] * 255, reals[base + 2] * 255];
        });
        // Grid points of the Coons surface and their colours, row b (along j) by column a.
        gx.length = gy.length = gc.length = 0;
        for (let b = 0; b <= n; ++b) {
          const v = b / n, wv = w[b];
          const d0x = bezier(wv, ...d0[0]), d0y = bezier(wv, ...d0[1]);
          const d1x = bezier(wv, ...d1[0]), d1y = bezier(wv, ...d1[1]);
          for (let a = 0; a <= n; ++a) {
            const u = a / n, wu = w[a];
            const k00 = (1 - u) * (1 - v), k10 = u * (1 - v), k11 = u * v, k01 = (1 - u) * v;
            gx.push((1 - v) * bezier(wu, ...s0[0]) + v * bezier(wu, ...s1[0]) +
                    (1 - u) * d0x + u * d1x -
                    (k00 * s0[0][0] + k10 * s0[0][3] + k11 * s1[0][3] + k01 * s1[0][0]));
            gy.push((1 - v) * bezier(wu, ...s0[1]) + v * bezier(wu, ...s1[1]) +
                    (1 - u) * d0y + u * d1y -
                    (k00 * s0[1][0] + k10 * s0[1][3] + k11 * s1[1][3] + k01 * s1[1][0]));
            gc.push([0, 1, 2].map(c => k00 * col[0][c] + k10 * col[1][c] + k11 * col[2][c] +
                                       k01 * col[3][c]));
          }
        }
        for (let b = 0; b < n; ++b) {
          for (let a = 0; a < n; ++a) {
            const p00 = b * (n + 1) + a, p10 = p00 + 1, p01 = p00 + n + 1, p11 = p01 + 1;
            triangle(layer, ids, id, width, height, gx[p00], gy[p00], gc[p00],
                     gx[p10], gy[p10], gc[p10], gx[p11], gy[p11], gc[p11]);
            triangle(layer, ids, id, width, height, gx[p00], gy[p00], gc[p00],
                     gx[p11], gy[p11], gc[p11], gx[p01], gy[p01], gc[p01]);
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
