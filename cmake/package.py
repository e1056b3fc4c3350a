#!/usr/bin/env python3
"""Writes the release: the zip, SHA256SUMS, the winget and the Scoop manifests.

The package target installs the program and its documents into a staging
folder and runs this over it. The zip is the same, byte for byte, whatever the
folder, the time, the time zone or the user of the build: its entries stand in
the order of their names, each with one time (SOURCE_DATE_EPOCH when set, else
the time of the source's last commit), written as UTC, with fixed attributes
and no extra fields (no owner, no further times). The hash and the manifests
are made from the zip once it is written.
"""

import argparse
import hashlib
import json
import os
import re
import subprocess
import sys
import time
import zipfile

WINGET_ID = "Tandrivo.Tandrivo"
WINGET_SCHEMA = "1.10.0"
# MS-DOS attributes, for an archive written as Windows writes one.
DOS_DIRECTORY = 0x10
DOS_ARCHIVE = 0x20


def fail(message):
    print("package.py: " + message, file=sys.stderr)
    sys.exit(1)


def source_date_epoch(source):
    """The time every entry carries, in seconds since 1970 (UTC)."""
    value = os.environ.get("SOURCE_DATE_EPOCH")
    if value is not None:
        if not re.fullmatch(r"[0-9]+", value):
            fail("SOURCE_DATE_EPOCH is not a number of seconds: " + value)
        return int(value)
    try:
        result = subprocess.run(
            ["git", "-C", source, "log", "-1", "--format=%ct"],
            capture_output=True, text=True, check=False)
    except OSError:
        result = None
    if result is None or result.returncode != 0 or not result.stdout.strip().isdigit():
        fail("the time of the last commit cannot be read from " + source +
             " (not a git checkout?): set SOURCE_DATE_EPOCH to the release's time, "
             "in seconds since 1970")
    return int(result.stdout.strip())


def zip_time(epoch):
    """The time of a zip entry: the broken-down UTC time, within what a zip holds."""
    fields = time.gmtime(epoch)[:6]
    if fields[0] < 1980:
        return (1980, 1, 1, 0, 0, 0)
    if fields[0] > 2107:
        return (2107, 12, 31, 23, 59, 58)
    return fields


def staged_entries(staging, name):
    """The folders (ending in /) and files under STAGING/NAME, by their names in the zip."""
    top = os.path.join(staging, name)
    if not os.path.isdir(top):
        fail("nothing was staged in " + top)
    entries = {name + "/": None}
    for folder, subfolders, files in os.walk(top):
        relative = os.path.relpath(folder, staging).replace(os.sep, "/")
        for sub in subfolders:
            entries[relative + "/" + sub + "/"] = None
        for file in files:
            entries[relative + "/" + file] = os.path.join(folder, file)
    return sorted(entries.items(), key=lambda entry: entry[0].encode("utf-8"))


def write_zip(path, entries, when):
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w", compression=zipfile.ZIP_DEFLATED,
                         compresslevel=9) as archive:
        for name, source in entries:
            info = zipfile.ZipInfo(name, date_time=when)
            info.create_system = 0  # MS-DOS: the attributes below are Windows'
            if source is None:
                info.external_attr = DOS_DIRECTORY
                info.compress_type = zipfile.ZIP_STORED
                data = b""
            else:
                info.external_attr = DOS_ARCHIVE
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(source, "rb") as file:
                    data = file.read()
            archive.writestr(info, data)
    os.replace(temporary, path)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def write_text(path, text):
    """Writes TEXT as UTF-8 with LF line ends, on every system."""
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def yaml_scalar(value):
    """VALUE as a YAML scalar: plain where a YAML reader takes it as this text, else quoted."""
    text = r"[A-Za-z0-9 .,_/\\()+-]*"
    after_colon = r"[A-Za-z0-9.,_/\\()+-]"  # a colon and a blank would end the key
    plain = re.fullmatch(r"[A-Za-z0-9]%s(:%s%s)*" % (text, after_colon, text), value)
    # What YAML 1.1 reads as a number (1.10, 1:20, 0x1f) or a date; 1.0.0 is text.
    number = (re.fullmatch(r"[-+]?[0-9_.:]+([eE][-+]?[0-9]+)?|0[bx][0-9a-fA-F_]+", value)
              and value.count(".") <= 1) or re.match(r"[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}", value)
    word = value.lower() in ("y", "n", "yes", "no", "on", "off", "true", "false", "null", "~")
    if plain and not number and not word and not value.endswith(" "):
        return value
    return json.dumps(value)  # a JSON string is a YAML double-quoted scalar


def yaml_document(kind, lines):
    schema = "https://aka.ms/winget-manifest.%s.%s.schema.json" % (kind, WINGET_SCHEMA)
    header = "# yaml-language-server: $schema=%s\n\n" % schema
    body = "".join(lines)
    return header + body + "ManifestType: %s\nManifestVersion: %s\n" % (kind, WINGET_SCHEMA)


def write_winget(folder, args, zip_hash):
    os.makedirs(folder, exist_ok=True)
    s = yaml_scalar
    common = ["PackageIdentifier: %s\n" % WINGET_ID,
              "PackageVersion: %s\n" % s(args.version)]
    write_text(os.path.join(folder, WINGET_ID + ".yaml"), yaml_document(
        "version", common + ["DefaultLocale: en-US\n"]))
    write_text(os.path.join(folder, WINGET_ID + ".installer.yaml"), yaml_document(
        "installer", common + [
            "InstallerType: zip\n",
            "NestedInstallerType: portable\n",
            "NestedInstallerFiles:\n",
            "  - RelativeFilePath: %s\n" % s(args.name + "\\" + args.program),
            "    PortableCommandAlias: %s\n" % s(os.path.splitext(args.program)[0]),
            "Installers:\n",
            "  - Architecture: x64\n",
            "    InstallerUrl: %s\n" % s(args.url),
            "    InstallerSha256: %s\n" % zip_hash.upper(),
        ]))
    write_text(os.path.join(folder, WINGET_ID + ".locale.en-US.yaml"), yaml_document(
        "defaultLocale", common + [
            "PackageLocale: en-US\n",
            "Publisher: %s\n" % s(args.publisher),
            "PackageName: %s\n" % s(args.package_name),
            "PackageUrl: %s\n" % s(args.homepage),
            "License: %s\n" % s(args.license),
            "ShortDescription: %s\n" % s(args.description),
        ]))


def write_scoop(path, args, zip_hash):
    manifest = {
        "version": args.version,
        "description": args.description,
        "homepage": args.homepage,
        "license": args.license,
        "url": args.url,
        "hash": zip_hash,
        "extract_dir": args.name,
        "bin": args.program,
    }
    write_text(path, json.dumps(manifest, indent=4) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the source tree, for its last commit")
    parser.add_argument("--staging", required=True, help="where NAME/ was installed")
    parser.add_argument("--output", required=True, help="where the zip and the rest go")
    parser.add_argument("--name", required=True, help="the zip's name and top folder")
    parser.add_argument("--program", required=True, help="the program's file in NAME/")
    parser.add_argument("--version", required=True)
    parser.add_argument("--url", required=True, help="where the zip is published")
    parser.add_argument("--homepage", required=True)
    parser.add_argument("--package-name", required=True)
    parser.add_argument("--publisher", required=True)
    parser.add_argument("--license", required=True, help="an SPDX identifier")
    parser.add_argument("--description", required=True)
    args = parser.parse_args()

    zip_name = args.name + ".zip"
    # A manifest that points elsewhere would hold this zip's hash for another file.
    if not re.fullmatch(r"https://[^\s/]+/\S*", args.url) or not args.url.endswith("/" + zip_name):
        fail("the download address (TANDRIVO_DOWNLOAD_URL) must be an https address of %s: %s"
             % (zip_name, args.url))
    if not re.fullmatch(r"https?://\S+", args.homepage):
        fail("the homepage must be an http or https address: " + args.homepage)

    # Manifests for a placeholder address install nothing: said loudly, at
    # every build, until a release is configured with its own.
    for option, address in [("TANDRIVO_DOWNLOAD_URL", args.url),
                            ("TANDRIVO_HOMEPAGE", args.homepage)]:
        if re.match(r"https?://example\.com(/|$)", address):
            print("Warning: these manifests point at https://example.com: set %s for a release"
                  % option, file=sys.stderr)

    entries = staged_entries(args.staging, args.name)
    if args.name + "/" + args.program not in dict(entries):
        fail("the program %s was not staged in %s" % (args.program, args.name))
    zip_path = os.path.join(args.output, zip_name)
    write_zip(zip_path, entries, zip_time(source_date_epoch(args.source)))
    zip_hash = sha256(zip_path)
    # sha256sum's text form: the hash, two blanks, the file's name.
    write_text(os.path.join(args.output, "SHA256SUMS"), "%s  %s\n" % (zip_hash, zip_name))
    write_winget(os.path.join(args.output, "winget"), args, zip_hash)
    write_scoop(os.path.join(args.output, "tandrivo.json"), args, zip_hash)


if __name__ == "__main__":
    main()
