// What a user downloading the program gets: a standalone, versioned program
// in a complete package.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

// The standard output of a Unix program that must succeed.
std::string capture(const std::vector<std::string>& command) {
  // A nonzero exit is recorded without stopping the test, so the caller still gets whatever was
  // printed and its own checks run on that.
  const Result result = runProcess(command);
  EXPECT_EQ(result.status, 0) << command[0] << ": " << result.err;
  return result.out;
}

// The comparison is by exact spelling, so the names in the set must have the letter case objdump
// prints from the import table.
TEST(ReleaseTest, ImportsOnlyDllsThatShipWithWindows) {
  const std::set<std::string> system = {"ADVAPI32.dll", "KERNEL32.dll", "msvcrt.dll"};
  std::istringstream lines(capture({OBJDUMP_PROGRAM, "-p", TANDRIVO_EXE}));
  std::set<std::string> imported;
  for (std::string line; std::getline(lines, line);) {
    const std::string tag = "DLL Name: ";
    if (const std::size_t at = line.find(tag); at != std::string::npos) {
      // For "\tDLL Name: KERNEL32.dll" the tag is found at 1 and is 10 long, so the name is what
      // starts at 11.
      imported.insert(line.substr(at + tag.size()));
    }
  }
  // With no names found, the loop below would check nothing and pass.
  EXPECT_FALSE(imported.empty());
  for (const std::string& dll : imported) EXPECT_TRUE(system.count(dll)) << dll;
}

// A loader maps a section from the file only when it starts on a page there
// too; Wine copies one that does not, every page of it, at every start.
TEST(ReleaseTest, SectionsStartOnPagesInTheFile) {
  std::istringstream lines(capture({OBJDUMP_PROGRAM, "-p", TANDRIVO_EXE}));
  std::string fileAlignment;
  std::string sectionAlignment;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    std::string value;
    // Both words are declared afresh for each line, so a blank line leaves them empty instead of
    // matching on the line before.
    words >> name >> value;
    if (name == "FileAlignment") fileAlignment = value;
    if (name == "SectionAlignment") sectionAlignment = value;
  }
  // Hexadecimal for 4096, the x86 page size, compared as the text objdump prints. A missing line
  // leaves the string empty and fails here, though two empty strings would satisfy the next check.
  EXPECT_EQ(sectionAlignment, "00001000");
  EXPECT_EQ(fileAlignment, sectionAlignment);
}

TEST(ReleaseTest, CarriesVersionAndManifest) {
  const Result result = runWine({FILEINFO_EXE, windowsPath(TANDRIVO_EXE)});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string version = TANDRIVO_VERSION;
  // The fixed version has four numbers, so a version of 1.2.3 is expected as Fixed=1.2.3.0.
  const std::string lines[] = {"Fixed=" + version + ".0", "ProductName=Tandrivo",
                               "FileVersion=" + version, "ProductVersion=" + version,
                               "OriginalFilename=tandrivo.exe"};
  for (const std::string& line : lines) {
    // The line end is part of the search: without it, FileVersion=1.2.3 would also be found in
    // FileVersion=1.2.30.
    EXPECT_NE(result.out.find(line + "\r\n"), std::string::npos) << line << " in\n" << result.out;
  }
  // No line end here or below, so these texts may go on after the part given.
  EXPECT_NE(result.out.find("FileDescription=Sets the user environment"), std::string::npos);
  EXPECT_NE(result.out.find("LegalCopyright=Copyright (c) 2026"), std::string::npos);
  // asInvoker starts the program with its caller's rights, with no elevation prompt.
  EXPECT_NE(result.out.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  for (const char* windows : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a",     // 7
                              "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",     // 8
                              "1f676c76-80e1-4239-95bb-83d0f6d0da78",     // 8.1
                              "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {  // 10, 11
    // The search is for the exact text, so the manifest must keep these ids in lower case and
    // close the element without a space.
    EXPECT_NE(result.out.find(std::string("<supportedOS Id=\"{") + windows + "}\"/>"),
              std::string::npos)
        << windows;
  }
}

TEST(ReleaseTest, PackageHoldsTheProgramAndItsDocuments) {
  std::istringstream lines(capture({CMAKE_PROGRAM, "-E", "tar", "tf", TANDRIVO_PACKAGE}));
  // A set makes the order of the archive's entries irrelevant, while a missing or an extra file
  // fails the test. A new example must therefore be listed below too.
  std::set<std::string> files;
  for (std::string line; std::getline(lines, line);) files.insert(line);
  const std::string folder = std::string("tandrivo-") + TANDRIVO_VERSION + "-win64/";
  EXPECT_EQ(files, (std::set<std::string>{
                       folder,
                       folder + "tandrivo.exe",
                       folder + "README.md",
                       folder + "LICENSE",
                       folder + "examples/",
                       folder + "examples/azure-pipelines.yml",
                       folder + "examples/github-actions.yml",
                       folder + "examples/intune-detect.ps1",
                       folder + "examples/intune-machine-detect.ps1",
                       folder + "examples/intune-machine-remediate.ps1",
                       folder + "examples/intune-remediate.ps1",
                       folder + "examples/ruk-ansible-machine.yml",
                       folder + "examples/ruk-ansible.yml",
                       folder + "examples/ruk-logon-undo.cmd",
                       folder + "examples/ruk-logon.cmd",
                       folder + "examples/tandrivo-env.cmd",
                   }));
}

// The README, shipped in the zip, starts with what a user of the zip needs:
// installing and running first; building from source, whose commands the zip
// does not hold, last, with its two commands as they were.
TEST(ReleaseTest, TheReadmeStartsWithWhatAUserNeeds) {
  std::istringstream lines(slurp(README_FILE));
  std::vector<std::string> sections;
  for (std::string line; std::getline(lines, line);) {
    // True only for a line that starts with the tag; a "### " heading has "#" as its third
    // character and is not counted.
    if (line.rfind("## ", 0) == 0) sections.push_back(line);
  }
  // Stops the test before the indexing below could run past the end; four also keeps the last
  // section apart from the first three.
  ASSERT_GE(sections.size(), 4u);
  EXPECT_EQ(sections[0], "## Installing and running");
  EXPECT_EQ(sections[1], "## Installing with winget or Scoop");
  EXPECT_EQ(sections[2], "## Usage and options");
  EXPECT_EQ(sections.back(), "## Building from source");
  const std::string readme = slurp(README_FILE);
  // The leading newline ties the heading to the start of a line. The passage must match character
  // for character, so rewording it in the README means changing it here.
  EXPECT_NE(readme.find("\n## Building from source\n\nOn a Debian machine (both commands install "
                        "what is missing with `apt-get`):\n\n```\nscripts/run 'C:\\ruk'    # "
                        "build tandrivo.exe, run it under Wine, show the environment it left\n"
                        "scripts/test            # build everything, the zip package too, and "
                        "run every test\n```\n"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
