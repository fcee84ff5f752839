#!/usr/bin/env python3
"""Publishes builds into a folder served by objectstore.py:
  ROOT/CONFIG_BUCKET/startup_config.json
  ROOT/RELEASE_BUCKET/plugin/VERSION/pc/SonvellaLib.vst3   (zip of the bundle)
  ROOT/RELEASE_BUCKET/standalone/VERSION/pc/SonvellaStandalone-setup.exe (optional)
The plug-in object keeps its key although it is an archive of the bundle
folder: the host unpacks it into its install folder. Each build is published
with its detached Ed25519 signature beside it ("<key>.sig"), made with
--signing-key: the host uses no build whose signature does not check out.
"""

import argparse
import json
import os
import subprocess
import zipfile
from pathlib import Path


def zip_bundle(bundle, target):
    bundle = Path(bundle)
    target.parent.mkdir(parents=True, exist_ok=True)
    temp = target.with_name(target.name + ".tmp")
    with zipfile.ZipFile(temp, "w", zipfile.ZIP_DEFLATED) as archive:
        for path in sorted(bundle.rglob("*")):
            if path.is_file():
                archive.write(path, (bundle.name / path.relative_to(bundle)).as_posix())
    os.replace(temp, target)


def sign(path, key):
    signature = path.with_name(path.name + ".sig")
    subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", str(key),
                    "-in", str(path), "-out", str(signature)], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True)
    parser.add_argument("--config-bucket", required=True)
    parser.add_argument("--release-bucket", required=True)
    parser.add_argument("--bundle", required=True, help="the SonvellaLib.vst3 bundle folder to publish")
    parser.add_argument("--plugin-version", default="1.0.0")
    parser.add_argument("--standalone-version", default="3.0.15")
    parser.add_argument("--installer", help="a file to publish as the installer of --standalone-version")
    parser.add_argument("--signing-key", required=True, help="Ed25519 private key (PEM) that signs the builds")
    args = parser.parse_args()

    root = Path(args.root)
    release = root / args.release_bucket
    plugin = release / "plugin" / args.plugin_version / "pc" / "SonvellaLib.vst3"
    zip_bundle(args.bundle, plugin)
    sign(plugin, args.signing_key)

    if args.installer:
        installer = release / "standalone" / args.standalone_version / "pc" / "SonvellaStandalone-setup.exe"
        installer.parent.mkdir(parents=True, exist_ok=True)
        installer.write_bytes(Path(args.installer).read_bytes())
        sign(installer, args.signing_key)

    config = root / args.config_bucket / "startup_config.json"
    config.parent.mkdir(parents=True, exist_ok=True)
    config.write_text(json.dumps({
        "sonvella-standalone-version": args.standalone_version,
        "sonvella-plugin-version": args.plugin_version,
    }, indent=2) + "\n")


if __name__ == "__main__":
    main()
