// Regenerates every picture into a temporary folder and compares it byte for byte with data/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures.h"

namespace {

std::vector<char> readFile(const std::filesystem::path& path) {
  std::vector<char> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<char>(c));
  std::fclose(file);
  return bytes;
}

TEST(Regenerate, GivesTheCommittedBytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zotpictures.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  std::string error;
  ASSERT_TRUE(writeAllPictures(folder.string(), &error)) << error;
  for (const char* name : kPictureFiles) {
    const std::vector<char> fresh = readFile(folder / name);
    const std::vector<char> committed = readFile(std::filesystem::path(ZOT_DATA_DIR) / name);
    EXPECT_FALSE(fresh.empty()) << name;
    EXPECT_TRUE(fresh == committed) << name << " differs from the committed file: run tools/make-data.sh";
  }
  std::filesystem::remove_all(folder);
}

TEST(Regenerate, ReportsAFolderItCannotWrite) {
  std::string error;
  EXPECT_FALSE(writeAllPictures("/nonexistent-folder/for-sure", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
