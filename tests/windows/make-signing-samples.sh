#!/usr/bin/env bash
# Makes the fixtures of the Windows signature test from a small program:
# unsigned; signed with the build's development certificate (the publisher
# the build trusts); that signed file with one byte of its code changed
# afterwards; and signed with a certificate made here, which the build does
# not trust. Each certificate is also written in DER, for the test to
# install as a root in Wine.
#
# Usage: make-signing-samples.sh PROGRAM PUBLISHER_CERTIFICATE PUBLISHER_KEY OUT_FOLDER
set -euo pipefail
program=$1 publisher_certificate=$2 publisher_key=$3 out=$4

rm -rf "$out"
mkdir -p "$out"
cp "$program" "$out/unsigned.exe"

openssl req -x509 -newkey rsa:3072 -nodes -sha256 -days 3650 -subj "/CN=Another publisher" \
        -addext "keyUsage=critical,digitalSignature,keyCertSign" -addext "extendedKeyUsage=codeSigning" \
        -keyout "$out/stranger-key.pem" -out "$out/stranger.pem" 2> /dev/null
openssl x509 -in "$out/stranger.pem" -outform DER -out "$out/stranger.der"
openssl x509 -in "$publisher_certificate" -outform DER -out "$out/publisher.der"

osslsigncode sign -certs "$publisher_certificate" -key "$publisher_key" -h sha256 \
             -in "$program" -out "$out/publisher.exe" > /dev/null
osslsigncode sign -certs "$out/stranger.pem" -key "$out/stranger-key.pem" -h sha256 \
             -in "$program" -out "$out/stranger.exe" > /dev/null

# One byte of the code section (it starts after the headers, at 0x400).
cp "$out/publisher.exe" "$out/tampered.exe"
python3 - "$out/tampered.exe" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(0x600)
    byte = f.read(1)
    f.seek(0x600)
    f.write(bytes([byte[0] ^ 0xff]))
PY
rm "$out/stranger-key.pem"
