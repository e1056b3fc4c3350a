#!/usr/bin/env python3
"""The release beside the zip, read back with Python's own readers.

ReleaseFilesTest reads what the Windows build's package target wrote:
SHA256SUMS, the winget and Scoop manifests, and the zip's form. Every expected
value is written out here; the hash is computed here from the zip.
PackageWriterTest runs the writer, cmake/package.py, over a small staged tree.

  package_test.py ReleaseFilesTest    (TANDRIVO_WINDOWS_BUILD_DIR, TANDRIVO_VERSION set)
  package_test.py PackageWriterTest   (PACKAGE_SCRIPT set)
"""

import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

try:
    import yaml
except ImportError:
    yaml = None

LOCAL_HEADER = struct.Struct("<IHHHHHIIIHH")  # a zip entry's local header, up to its name
DATA_DESCRIPTOR_FLAG = 0x08


def sha256_of(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def read_text(path):
    with open(path, "rb") as file:
        return file.read().decode("utf-8")


def check_zip_form(test, path):
    """One time for every entry, MS-DOS attributes, no extra fields, no data descriptors."""
    with open(path, "rb") as file:
        data = file.read()
    infos = zipfile.ZipFile(path).infolist()
    test.assertEqual(len({info.date_time for info in infos}), 1)
    for info in infos:
        with test.subTest(entry=info.filename):
            test.assertEqual(info.create_system, 0)
            test.assertEqual(info.external_attr, 0x10 if info.filename.endswith("/") else 0x20)
            test.assertEqual(info.extra, b"")
            test.assertEqual(info.comment, b"")
            test.assertEqual(info.flag_bits & DATA_DESCRIPTOR_FLAG, 0)
            fields = LOCAL_HEADER.unpack_from(data, info.header_offset)
            test.assertEqual(fields[0], 0x04034B50)
            test.assertEqual(fields[-1], 0, "an extra field in the local header")
    return infos


def need_yaml(test):
    if yaml is None:
        test.fail("python3-yaml is missing: scripts/setup installs it")


# What the winget 1.10.0 schemas and Scoop's schema require.
WINGET_VERSION_REQUIRED = ["PackageIdentifier", "PackageVersion", "DefaultLocale",
                           "ManifestType", "ManifestVersion"]
WINGET_INSTALLER_REQUIRED = ["PackageIdentifier", "PackageVersion", "Installers",
                             "ManifestType", "ManifestVersion"]
WINGET_INSTALLER_ITEM_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
WINGET_NESTED_FILE_REQUIRED = ["RelativeFilePath"]
WINGET_DEFAULT_LOCALE_REQUIRED = ["PackageIdentifier", "PackageVersion", "PackageLocale",
                                  "Publisher", "PackageName", "License", "ShortDescription",
                                  "ManifestType", "ManifestVersion"]
SCOOP_REQUIRED = ["version", "homepage", "license"]


class ReleaseFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = os.environ["TANDRIVO_WINDOWS_BUILD_DIR"]
        cls.version = os.environ["TANDRIVO_VERSION"]
        cls.folder = "tandrivo-%s-win64" % cls.version
        cls.zip_name = cls.folder + ".zip"
        cls.zip = os.path.join(cls.dir, cls.zip_name)
        cls.hash = sha256_of(cls.zip)
        # The addresses the build was configured with: the defaults unless set.
        cache = {}
        for line in read_text(os.path.join(cls.dir, "CMakeCache.txt")).splitlines():
            name, _, value = line.partition("=")
            cache[name] = value
        cls.url = cache["TANDRIVO_DOWNLOAD_URL:STRING"]
        cls.homepage = cache["TANDRIVO_HOMEPAGE:STRING"]

    def load_winget(self, kind, file):
        need_yaml(self)
        text = read_text(os.path.join(self.dir, "winget", file))
        self.assertTrue(text.startswith(
            "# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.1.10.0.schema.json\n"
            % kind), text)
        return yaml.safe_load(text)

    def test_default_addresses_are_https_placeholders(self):
        if self.url == ("https://example.com/tandrivo/releases/download/v%s/%s"
                        % (self.version, self.zip_name)):
            self.assertEqual(self.homepage, "https://example.com/tandrivo")
        self.assertTrue(self.url.startswith("https://"), self.url)
        self.assertTrue(self.url.endswith("/" + self.zip_name), self.url)

    def test_sha256sums_holds_the_zips_hash_and_checks(self):
        self.assertEqual(read_text(os.path.join(self.dir, "SHA256SUMS")),
                         "%s  %s\n" % (self.hash, self.zip_name))
        result = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=self.dir,
                                capture_output=True, text=True, check=False)
        self.assertEqual((result.returncode, result.stdout), (0, self.zip_name + ": OK\n"),
                         result.stderr)

    def test_winget_version_manifest(self):
        manifest = self.load_winget("version", "Tandrivo.Tandrivo.yaml")
        self.assertEqual(manifest, {
            "PackageIdentifier": "Tandrivo.Tandrivo",
            "PackageVersion": self.version,
            "DefaultLocale": "en-US",
            "ManifestType": "version",
            "ManifestVersion": "1.10.0",
        })
        for field in WINGET_VERSION_REQUIRED:
            self.assertIn(field, manifest)

    def test_winget_installer_manifest(self):
        manifest = self.load_winget("installer", "Tandrivo.Tandrivo.installer.yaml")
        self.assertEqual(manifest, {
            "PackageIdentifier": "Tandrivo.Tandrivo",
            "PackageVersion": self.version,
            "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [{
                "RelativeFilePath": self.folder + "\\tandrivo.exe",
                "PortableCommandAlias": "tandrivo",
            }],
            "Installers": [{
                "Architecture": "x64",
                "InstallerUrl": self.url,
                "InstallerSha256": self.hash.upper(),
            }],
            "ManifestType": "installer",
            "ManifestVersion": "1.10.0",
        })
        for field in WINGET_INSTALLER_REQUIRED:
            self.assertIn(field, manifest)
        for field in WINGET_INSTALLER_ITEM_REQUIRED:
            self.assertIn(field, manifest["Installers"][0])
        for field in WINGET_NESTED_FILE_REQUIRED:
            self.assertIn(field, manifest["NestedInstallerFiles"][0])
        # The program winget links is where the manifest says, in the zip.
        names = zipfile.ZipFile(self.zip).namelist()
        path = manifest["NestedInstallerFiles"][0]["RelativeFilePath"].replace("\\", "/")
        self.assertIn(path, names)

    def test_winget_default_locale_manifest(self):
        manifest = self.load_winget("defaultLocale", "Tandrivo.Tandrivo.locale.en-US.yaml")
        self.assertEqual(manifest, {
            "PackageIdentifier": "Tandrivo.Tandrivo",
            "PackageVersion": self.version,
            "PackageLocale": "en-US",
            "Publisher": "The Tandrivo developers",
            "PackageName": "Tandrivo",
            "PackageUrl": self.homepage,
            "License": "MIT",
            "ShortDescription": "Sets the user environment for a ruk/mingw development tree",
            "ManifestType": "defaultLocale",
            "ManifestVersion": "1.10.0",
        })
        for field in WINGET_DEFAULT_LOCALE_REQUIRED:
            self.assertIn(field, manifest)

    def test_scoop_manifest(self):
        with open(os.path.join(self.dir, "tandrivo.json"), encoding="utf-8") as file:
            manifest = json.load(file)
        self.assertEqual(manifest, {
            "version": self.version,
            "description": "Sets the user environment for a ruk/mingw development tree",
            "homepage": self.homepage,
            "license": "MIT",
            "url": self.url,
            "hash": self.hash,
            "extract_dir": self.folder,
            "bin": "tandrivo.exe",
        })
        for field in SCOOP_REQUIRED:
            self.assertIn(field, manifest)
        names = zipfile.ZipFile(self.zip).namelist()
        self.assertIn(manifest["extract_dir"] + "/" + manifest["bin"], names)

    def test_zip_holds_the_program_that_was_built(self):
        with open(os.path.join(self.dir, "tandrivo.exe"), "rb") as file:
            built = file.read()
        packed = zipfile.ZipFile(self.zip).read(self.folder + "/tandrivo.exe")
        self.assertTrue(packed == built, "the zip holds another tandrivo.exe than the build's: "
                        "cmake --build --preset windows --target package")

    def test_zip_entries_in_order_with_one_time_and_fixed_attributes(self):
        infos = check_zip_form(self, self.zip)
        names = [info.filename for info in infos]
        self.assertEqual(names[:4], [self.folder + "/", self.folder + "/LICENSE",
                                     self.folder + "/README.md", self.folder + "/examples/"])
        self.assertEqual(names[-1], self.folder + "/tandrivo.exe")
        self.assertEqual(names, sorted(names))


class PackageWriterTest(unittest.TestCase):
    """cmake/package.py over a staged tree: the bytes depend on the files and the time alone."""

    NAME = "pkg-1.2.3-win64"
    URL = "https://example.com/d/pkg-1.2.3-win64.zip"
    # Staged in an order that is not the zip's; each with its mode.
    FILES = [("sub/b.txt", b"b\n", 0o600), ("prog.exe", b"MZ program", 0o755),
             ("Zed", b"z" * 5000, 0o644), ("sub/a.txt", b"a\n", 0o640),
             ("README.md", b"# read me\r\n", 0o644)]

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def stage(self, where, mtime, name=NAME):
        for path, data, mode in self.FILES:
            full = os.path.join(self.root, where, name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as file:
                file.write(data)
            os.chmod(full, mode)
            os.utime(full, (mtime, mtime))
        return os.path.join(self.root, where)

    def write(self, staging, output, env, version="1.2.3", name=NAME, url=URL, source=None,
              homepage="https://example.com/pkg"):
        os.makedirs(output, exist_ok=True)
        environment = dict(os.environ, GIT_CEILING_DIRECTORIES=self.root)
        environment.pop("SOURCE_DATE_EPOCH", None)
        environment.update(env)
        return subprocess.run(
            [sys.executable, os.environ["PACKAGE_SCRIPT"], "--source", source or self.root,
             "--staging", staging, "--output", output, "--name", name, "--program", "prog.exe",
             "--version", version, "--url", url, "--homepage", homepage,
             "--package-name", "Pkg", "--publisher", "Pkg people", "--license", "MIT",
             "--description", "A package: for tests"],
            env=environment, capture_output=True, text=True, check=False)

    def test_same_bytes_whatever_the_zone_modes_and_file_times(self):
        first = self.write(self.stage("one", 1000000000), os.path.join(self.root, "out1"),
                           {"SOURCE_DATE_EPOCH": "1767268799", "TZ": "<+14>-14"})
        self.assertEqual(first.returncode, 0, first.stderr)
        self.FILES = [(path, data, 0o700) for path, data, _ in self.FILES]
        second = self.write(self.stage("two", 1500000000), os.path.join(self.root, "out2"),
                            {"SOURCE_DATE_EPOCH": "1767268799", "TZ": "UTC0"})
        self.assertEqual(second.returncode, 0, second.stderr)
        for file in [self.NAME + ".zip", "SHA256SUMS", "tandrivo.json",
                     "winget/Tandrivo.Tandrivo.installer.yaml"]:
            with self.subTest(file=file):
                with open(os.path.join(self.root, "out1", file), "rb") as one, \
                        open(os.path.join(self.root, "out2", file), "rb") as two:
                    self.assertEqual(one.read(), two.read())
        path = os.path.join(self.root, "out1", self.NAME + ".zip")
        infos = check_zip_form(self, path)
        self.assertEqual([info.filename for info in infos], [
            "pkg-1.2.3-win64/", "pkg-1.2.3-win64/README.md", "pkg-1.2.3-win64/Zed",
            "pkg-1.2.3-win64/prog.exe", "pkg-1.2.3-win64/sub/", "pkg-1.2.3-win64/sub/a.txt",
            "pkg-1.2.3-win64/sub/b.txt"])
        # 2026-01-01 11:59:59 UTC, to the two seconds a zip keeps; at +14 it is 2 January.
        self.assertEqual(infos[0].date_time, (2026, 1, 1, 11, 59, 58))
        archive = zipfile.ZipFile(path)
        for name, data, _ in self.FILES:
            self.assertEqual(archive.read(self.NAME + "/" + name), data)
        self.assertEqual(read_text(os.path.join(self.root, "out1", "SHA256SUMS")),
                         "%s  %s.zip\n" % (sha256_of(path), self.NAME))

    def test_time_from_source_date_epoch_or_the_last_commit(self):
        repo = os.path.join(self.root, "repo")
        git = ["git", "-C", repo, "-c", "user.name=T", "-c", "user.email=t@example.com"]
        subprocess.run(["git", "init", "-q", repo], check=True)
        subprocess.run(git + ["commit", "-q", "--allow-empty", "-m", "first"], check=True,
                       env=dict(os.environ, GIT_COMMITTER_DATE="2025-06-30T22:15:07+02:00"))
        cases = [  # SOURCE_DATE_EPOCH (None: unset), the entries' time
            (None, (2025, 6, 30, 20, 15, 6)),  # the commit's, in UTC
            ("1767225600", (2026, 1, 1, 0, 0, 0)),  # it wins over the commit
            ("0", (1980, 1, 1, 0, 0, 0)),  # before what a zip can hold
        ]
        staging = self.stage("staging", 1000000000)
        for epoch, expected in cases:
            with self.subTest(epoch=epoch):
                env = {"TZ": "<-11>11"} if epoch is None else {"SOURCE_DATE_EPOCH": epoch}
                result = self.write(staging, os.path.join(self.root, "out"), env, source=repo)
                self.assertEqual(result.returncode, 0, result.stderr)
                path = os.path.join(self.root, "out", self.NAME + ".zip")
                infos = zipfile.ZipFile(path).infolist()
                self.assertEqual({info.date_time for info in infos}, {expected})

    def test_refuses_without_a_time_or_with_an_address_of_another_file(self):
        staging = self.stage("staging", 1000000000)
        cases = [  # environment, address, what the message names
            ({}, self.URL, "set SOURCE_DATE_EPOCH"),  # no git checkout, no epoch
            ({"SOURCE_DATE_EPOCH": "yesterday"}, self.URL, "SOURCE_DATE_EPOCH is not a number"),
            ({"SOURCE_DATE_EPOCH": "1"}, "https://example.com/d/pkg-1.2.2-win64.zip",
             "https address of pkg-1.2.3-win64.zip"),
            ({"SOURCE_DATE_EPOCH": "1"}, "http://example.com/d/pkg-1.2.3-win64.zip",
             "https address of pkg-1.2.3-win64.zip"),
        ]
        for number, (env, url, message) in enumerate(cases):
            with self.subTest(message=message, url=url):
                output = os.path.join(self.root, "out%d" % number)
                result = self.write(staging, output, env, url=url)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertEqual(os.listdir(output), [])

    def test_says_when_the_manifests_point_at_the_placeholder(self):
        staging = self.stage("staging", 1000000000)
        release = "https://downloads.example.org/v1.2.3/pkg-1.2.3-win64.zip"
        said = "Warning: these manifests point at https://example.com: set %s for a release\n"
        cases = [  # address, homepage, the warnings
            (self.URL, "https://example.com/pkg",
             said % "TANDRIVO_DOWNLOAD_URL" + said % "TANDRIVO_HOMEPAGE"),
            (self.URL, "https://pkg.example.org/", said % "TANDRIVO_DOWNLOAD_URL"),
            (release, "https://example.com", said % "TANDRIVO_HOMEPAGE"),
            (release, "https://pkg.example.org/", ""),
            ("https://example.community/pkg-1.2.3-win64.zip", "https://pkg.example.org/", ""),
        ]
        for number, (url, homepage, warnings) in enumerate(cases):
            with self.subTest(url=url, homepage=homepage):
                result = self.write(staging, os.path.join(self.root, "out%d" % number),
                                    {"SOURCE_DATE_EPOCH": "1"}, url=url, homepage=homepage)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, warnings)

    def test_a_version_yaml_reads_as_a_number_stays_text(self):
        need_yaml(self)
        name = "pkg-1.10-win64"
        result = self.write(self.stage("staging", 1000000000, name), os.path.join(self.root, "out"),
                            {"SOURCE_DATE_EPOCH": "1"}, version="1.10", name=name,
                            url="https://example.com/d/pkg-1.10-win64.zip")
        self.assertEqual(result.returncode, 0, result.stderr)
        for file in ["Tandrivo.Tandrivo.yaml", "Tandrivo.Tandrivo.installer.yaml",
                     "Tandrivo.Tandrivo.locale.en-US.yaml"]:
            with self.subTest(file=file):
                manifest = yaml.safe_load(read_text(os.path.join(self.root, "out", "winget", file)))
                self.assertEqual(manifest["PackageVersion"], "1.10")
        manifest = yaml.safe_load(read_text(
            os.path.join(self.root, "out", "winget", "Tandrivo.Tandrivo.locale.en-US.yaml")))
        self.assertEqual(manifest["ShortDescription"], "A package: for tests")


if __name__ == "__main__":
    unittest.main()
