#!/usr/bin/env python3
"""Writes the playable ad: one HTML file holding the game's playable build.

The module (code and the content of stages 1 to 3) and its JavaScript are
gzipped and base64-encoded into quorl/main/web/playable.html, so the file
needs no network and no storage. Fails when the result is larger than the
ad networks' cap (--max-bytes, default 5 MB).
"""
import argparse
import base64
import gzip
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def packed(path):
    with open(path, "rb") as f:
        return base64.b64encode(gzip.compress(f.read(), compresslevel=9, mtime=0)).decode("ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the browser build folder (build-web/)")
    parser.add_argument("--out", required=True, help="the HTML file to write")
    parser.add_argument("--store-url", default=os.environ.get("QUORL_STORE_URL", "https://example.com/quorl"),
                        help="address the install button opens (default $QUORL_STORE_URL)")
    parser.add_argument("--max-bytes", type=int, default=5 * 1000 * 1000, help="largest file allowed")
    args = parser.parse_args()
    if not args.store_url.startswith(("https://", "http://")):
        parser.error(f"--store-url must be an http(s) address, got {args.store_url!r}")

    built = os.path.join(args.build, "cmake", "quorl", "main")
    template = os.path.join(ROOT, "quorl", "main", "web", "playable.html")
    with open(template, encoding="utf-8") as f:
        page = f.read()
    # The address goes in as a JSON string, which is also a safe JavaScript literal
    # inside a script element once "</" cannot close it.
    store = json.dumps(args.store_url).replace("</", "<\\/")
    page = page.replace("@STORE_URL_JSON@", store)
    page = page.replace("@WASM_GZIP_BASE64@", packed(os.path.join(built, "quorl_playable.wasm")))
    page = page.replace("@JS_GZIP_BASE64@", packed(os.path.join(built, "quorl_playable.js")))
    data = page.encode("utf-8")
    if len(data) > args.max_bytes:
        print(f"playable: {len(data)} bytes, over the {args.max_bytes}-byte cap", file=sys.stderr)
        return 1
    with open(args.out, "wb") as f:
        f.write(data)
    print(f"playable: {args.out} ({len(data)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
