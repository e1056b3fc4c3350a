#!/usr/bin/env python3
"""The examples that cannot run here, checked as far as they can be.

The GitHub Actions and Azure Pipelines jobs parse as YAML, pin the release
(version and SHA-256 hash at the top), download, check and unpack the zip
before the step that runs --print, and build in a later step; their
PowerShell lines are the ones the README documents for a download. The README
shows each of them, and the batch-file recipe, whole.

  examples_test.py    (TANDRIVO_SOURCE_DIR and TANDRIVO_VERSION set)
"""

import os
import re
import unittest

try:
    import yaml
except ImportError:
    yaml = None

SOURCE = os.environ.get("TANDRIVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
VERSION = os.environ.get("TANDRIVO_VERSION", "1.0.0")


def read_text(name):
    with open(os.path.join(SOURCE, name), encoding="utf-8", newline="") as file:
        return file.read()


# What the README documents for checking a download in PowerShell, and what
# the jobs run for it, with the zip's name in a variable.
README_HASH = "(Get-FileHash tandrivo-1.0.0-win64.zip -Algorithm SHA256).Hash"
JOB_HASH = "$hash = (Get-FileHash $zip -Algorithm SHA256).Hash\n"


class ExamplesTest(unittest.TestCase):
    def load(self, name):
        if yaml is None:
            self.fail("python3-yaml is missing: scripts/setup installs it")
        return yaml.safe_load(read_text(name))

    def test_the_readme_shows_each_whole(self):
        readme = read_text("README.md")
        for name in ["examples/github-actions.yml", "examples/azure-pipelines.yml",
                     "examples/tandrivo-env.cmd"]:
            with self.subTest(name=name):
                text = read_text(name).replace("\r", "")
                self.assertTrue(text)
                self.assertIn(text, readme, name + " differs from the README")

    def test_the_readme_documents_the_hash_check(self):
        self.assertIn(README_HASH, read_text("README.md"))

    def check_download(self, script, version, sha256):
        self.assertIn(JOB_HASH, script)
        self.assertIn("Invoke-WebRequest ", script)
        self.assertRegex(script, r"if \(\$hash -ne '?" + re.escape(sha256) + r"'?\) \{ throw ")
        self.assertIn("Expand-Archive $zip ", script)
        # The pinned version is this one, and the zip's name is the package's.
        self.assertEqual(version, VERSION)
        self.assertIn('$zip = "tandrivo-', script)
        self.assertIn('-win64.zip"\n', script)

    def test_the_github_job(self):
        job_file = self.load("examples/github-actions.yml")
        env = job_file["env"]
        self.assertEqual(list(env)[:2], ["TANDRIVO_VERSION", "TANDRIVO_SHA256"])
        self.assertRegex(env["TANDRIVO_SHA256"], r"^[0-9a-f]{64}$")
        job = job_file["jobs"]["build"]
        self.assertEqual(job["runs-on"], "windows-latest")
        steps = job["steps"]
        names = [step.get("name") for step in steps]
        self.assertEqual(names, [None, "Get Tandrivo", "Use the ruk tree", "Build"])
        get, use, build = steps[1], steps[2], steps[3]
        self.assertEqual(get["shell"], "pwsh")
        self.check_download(get["run"], str(env["TANDRIVO_VERSION"]), "$env:TANDRIVO_SHA256")
        self.assertIn("-DestinationPath $env:RUNNER_TEMP", get["run"])
        self.assertEqual(use["shell"], "cmd")
        self.assertEqual(use["run"], '"%RUNNER_TEMP%\\tandrivo-%TANDRIVO_VERSION%-win64\\tandrivo.exe"'
                                     " --print github C:\\ruk")
        self.assertEqual((build["shell"], build["run"]), ("cmd", "mingw32-make all"))

    def test_the_azure_job(self):
        pipeline = self.load("examples/azure-pipelines.yml")
        variables = pipeline["variables"]
        self.assertEqual(list(variables)[:2], ["tandrivoVersion", "tandrivoSha256"])
        self.assertRegex(variables["tandrivoSha256"], r"^[0-9a-f]{64}$")
        self.assertEqual(pipeline["pool"], {"vmImage": "windows-latest"})
        steps = pipeline["steps"]
        self.assertEqual([step.get("displayName") for step in steps],
                         [None, "Get Tandrivo", "Use the ruk tree", "Build"])
        get, use, build = steps[1], steps[2], steps[3]
        self.check_download(get["powershell"], str(variables["tandrivoVersion"]),
                            "$(tandrivoSha256)")
        self.assertIn("-DestinationPath '$(Agent.TempDirectory)'", get["powershell"])
        self.assertEqual(use["script"],
                         '"$(Agent.TempDirectory)\\tandrivo-$(tandrivoVersion)-win64\\tandrivo.exe"'
                         " --print azure C:\\ruk")
        self.assertEqual(build["script"], "mingw32-make all")

    def test_the_versions_name_the_zip_as_the_package_does(self):
        # One folder, tandrivo-VERSION-win64, holds tandrivo.exe in the zip.
        for name, form in [("examples/github-actions.yml", "%TANDRIVO_VERSION%"),
                           ("examples/azure-pipelines.yml", "$(tandrivoVersion)")]:
            with self.subTest(name=name):
                self.assertIn("\\tandrivo-" + form + "-win64\\tandrivo.exe", read_text(name))


if __name__ == "__main__":
    unittest.main()
