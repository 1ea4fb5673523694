#!/usr/bin/env python3
"""A quibmesh JSON document with one selected RGB mesh of N x N patches over a letter
page, for measuring big runs:  bench/mesh_document.py 300 > mesh300.json"""
import json
import sys


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    width, height = 612.0, 792.0
    step_x, step_y = width / n, height / n

    def anchor(i, j):
        return [i * step_x, j * step_y]

    vertices = []
    for i in range(n + 1):
        for j in range(n + 1):
            x, y = anchor(i, j)
            # Tangents a third of the way to each neighbour; a border slot holds the anchor.
            tangents = {
                "i-": [x - step_x / 3, y] if i > 0 else [x, y],
                "i+": [x + step_x / 3, y] if i < n else [x, y],
                "j-": [x, y - step_y / 3] if j > 0 else [x, y],
                "j+": [x, y + step_y / 3] if j < n else [x, y],
            }
            vertices.append({
                "anchor": [x, y],
                "color": {"kind": "rgb", "rgb": [i / n, j / n, 0.5]},
                "tangents": tangents,
                "smooth": {"i-": False, "i+": False, "j-": False, "j+": False},
            })
    document = {
        "format": "quibmesh-document", "version": 1,
        "page": {"width": width, "height": height},
        "art": [{"type": "mesh", "id": "mesh", "selected": True, "opacity": 1,
                 "blendMode": 0, "mesh": {"ni": n, "nj": n, "vertices": vertices}}],
    }
    json.dump(document, sys.stdout, separators=(",", ":"))
    sys.stdout.write("\n")


main()
