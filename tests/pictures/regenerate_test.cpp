// Regenerates every picture into a temporary folder and compares it byte for byte with data/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures.h"
#include "tools/common/file_bytes.h"

namespace {

TEST(Regenerate, GivesTheCommittedBytes) {
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern string itself becomes the new
  // folder's path; data() gives it the writable buffer it needs.
  std::string pattern = (std::filesystem::temp_directory_path() / "zotpictures.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  std::string error;
  ASSERT_TRUE(writeAllPictures(folder.string(), &error)) << error;
  // Each listed picture is read from both the fresh folder and ZOT_DATA_DIR; the empty check stops
  // two empty reads from passing as equal.
  for (const char* name : kPictureFiles) {
    const std::vector<uint8_t> fresh = readFileBytes(folder / name);
    const std::vector<uint8_t> committed = readFileBytes(std::filesystem::path(ZOT_DATA_DIR) / name);
    EXPECT_FALSE(fresh.empty()) << name;
    EXPECT_TRUE(fresh == committed) << name << " differs from the committed file: run tools/make-data.sh";
  }
  // Reached only when the asserts above pass, since a failed ASSERT returns from the test and
  // leaves the folder behind.
  std::filesystem::remove_all(folder);
}

TEST(Regenerate, ReportsAFolderItCannotWrite) {
  std::string error;
  // The folder cannot exist, so writing must fail and the error text must contain "cannot write".
  EXPECT_FALSE(writeAllPictures("/nonexistent-folder/for-sure", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
