// Scene file words: classification, quoting, lengths, line numbers, malformed words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "tests/ase/token_dump.h"

namespace {

struct WordCase {
  std::string input;
  std::vector<TokenDump> expected;
};

class WordClassification : public testing::TestWithParam<WordCase> {};

TEST_P(WordClassification, GivesTheTokens) {
  int32_t status = -99;
  EXPECT_EQ(dumpTokens(GetParam().input, &status), GetParam().expected);
  EXPECT_EQ(status, kTokenizeOk);
  // Words far from the end take the fast paths: the same tokens there.
  EXPECT_EQ(dumpTokens(GetParam().input + std::string(200, ' '), &status), GetParam().expected);
  EXPECT_EQ(status, kTokenizeOk);
}

const int32_t kMax = std::numeric_limits<int32_t>::max();
const int32_t kMin = std::numeric_limits<int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Words, WordClassification,
    testing::Values(
        WordCase{"*MESH_VERTEX", {keywordToken(1, 35)}},
        WordCase{"*mesh_vertex", {keywordToken(1, 58)}},
        WordCase{"*MESH_VERTEXX *NOT_IN_TABLE *", {keywordToken(1, 58), keywordToken(1, 58), keywordToken(1, 58)}},
        WordCase{"*SCENE *CONTROL_BEZIER_POS_KEY *TIMEVALUE", {keywordToken(1, 2), keywordToken(1, 55), keywordToken(1, 57)}},
        WordCase{"{ } {abc }x", {keywordToken(1, 0), keywordToken(1, 1), keywordToken(1, 0), keywordToken(1, 1)}},
        WordCase{"-12 -0.5 0: 7,8 1.5:", {intToken(1, -12), floatToken(1, -0.5f), intToken(1, 0), intToken(1, 7), floatToken(1, 1.5f)}},
        WordCase{".5 A: Target target Blinn", {stringToken(1, ".5"), stringToken(1, "A:"), identifierToken(1, 5), stringToken(1, "target"), stringToken(1, "Blinn")}},
        WordCase{"Phong Circle", {identifierToken(1, 0), identifierToken(1, 8)}},
        WordCase{"\"Map #1\" \"\"", {stringToken(1, "Map #1"), stringToken(1, "")}},
        WordCase{"\"abc\"def", {stringToken(1, "abc"), stringToken(1, "def")}},
        WordCase{"ab\"c{d", {stringToken(1, "ab\"c{d")}},
        WordCase{"\"two\nlines\" next", {stringToken(1, "two\nlines"), stringToken(2, "next")}},
        WordCase{"a\nb\n\n\tc", {stringToken(1, "a"), stringToken(2, "b"), stringToken(4, "c")}},
        WordCase{"a\r\nb\r\n\r\nc", {stringToken(1, "a"), stringToken(2, "b"), stringToken(4, "c")}},
        // A carriage return is dropped once: the one after it is an ordinary character.
        WordCase{"a\r\r\nb", {stringToken(1, "a\r"), stringToken(2, "b")}},
        // A NUL separates words like a blank; inside a quoted word it ends the text.
        WordCase{std::string("\0abc", 4), {stringToken(1, "abc")}},
        WordCase{std::string("ab\0cd", 5), {stringToken(1, "ab"), stringToken(1, "cd")}},
        WordCase{std::string("\"a\0b\" c", 7), {stringToken(1, "a"), stringToken(1, "c")}},
        // 32-bit ints saturate.
        WordCase{"2147483647 2147483648 99999999999 -2147483648 -2147483649 -99999999999",
                 {intToken(1, kMax), intToken(1, kMax), intToken(1, kMax), intToken(1, kMin), intToken(1, kMin), intToken(1, kMin)}},
        // What the C library's %f reads beyond plain decimals.
        WordCase{"1.5e3 1e5.0 0x1.8 -.5 5. 1.5e", {floatToken(1, 1500.0f), floatToken(1, 100000.0f), floatToken(1, 1.5f), floatToken(1, -0.5f), floatToken(1, 5.0f), floatToken(1, 1.5f)}},
        // Face numbers and plain decimals, as the one-pass reader takes them.
        WordCase{"12: -3: 4:: 5:x 6:\n", {intToken(1, 12), intToken(1, -3), intToken(1, 4), intToken(1, 5), intToken(1, 6)}},
        WordCase{"123456789 1234567890 -0.9848 0.000001 123456789012345.",
                 {intToken(1, 123456789), intToken(1, 1234567890), floatToken(1, -0.9848f), floatToken(1, 0.000001f),
                  floatToken(1, 123456789012345.0f)}},
        WordCase{"", {}},
        WordCase{" \t\n\n ", {}}));

TEST(WordClassification, OverflowingFloatsAreInfinite) {
  const auto tokens = dumpTokens("1e99.0 -1e99.0 -inf.");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].real, std::numeric_limits<float>::infinity());
  EXPECT_EQ(tokens[1].real, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(tokens[2].real, -std::numeric_limits<float>::infinity());
}

TEST(WordLengths, QuotedWordsHoldUpTo999Characters) {
  const std::string content(999, 'q');
  EXPECT_EQ(dumpTokens("\"" + content + "\" x"), (std::vector{stringToken(1, content), stringToken(1, "x")}));

  int32_t status = 0;
  std::string log;
  EXPECT_TRUE(dumpTokens("x\n\"" + std::string(1000, 'q') + "\"", &status, &log).empty());
  EXPECT_EQ(status, kTokenizeMalformed);
  EXPECT_EQ(log, "Unterminated string constant at line 2\n");
}

TEST(WordLengths, BareWordsAreCutAfter1000Characters) {
  const std::string word(1000, 'w');
  EXPECT_EQ(dumpTokens(word), std::vector{stringToken(1, word)});
  EXPECT_EQ(dumpTokens(word + "\nx"), (std::vector{stringToken(1, word), stringToken(2, "x")}));
  // 1003 characters: 1000, the 1001st dropped, then 2.
  EXPECT_EQ(dumpTokens(word + "Dab"), (std::vector{stringToken(1, word), stringToken(1, "ab")}));
}

TEST(LineEnds, CrLfGivesTheSameTokensAsLf) {
  const std::string lf =
      "*SCENE {\n\t*SCENE_FIRSTFRAME 0\n\t*NODE_NAME \"a\nb\"\n}\n*MESH_VERTEX 3 1.5 -2.0 0.25\n\n*X\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto expected = dumpTokens(lf);
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_EQ(expected.back().line, 8);
  EXPECT_EQ(dumpTokens(crlf), expected);
}

struct MalformedCase {
  std::string input;
  std::string line;
};

class MalformedWord : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedWord, StopsTokenizingWithItsLine) {
  int32_t status = 0;
  std::string log;
  EXPECT_TRUE(dumpTokens(GetParam().input, &status, &log).empty());
  EXPECT_EQ(status, kTokenizeMalformed);
  EXPECT_EQ(log, GetParam().line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Words, MalformedWord,
    testing::Values(MalformedCase{"*SCENE_FIRSTFRAME 0\n-", " Line 2: can't parse int value '-'"},
                    MalformedCase{"\n\n-x", " Line 3: can't parse int value '-x'"},
                    MalformedCase{"--5", " Line 1: can't parse int value '--5'"},
                    MalformedCase{"1.0 -.x", " Line 1: can't parse float value '-.x'"},
                    MalformedCase{"a\n\"never closed\nb", "Unterminated string constant at line 2"},
                    MalformedCase{"\"", "Unterminated string constant at line 1"},
                    // A digit first, yet the C library reads no float: a hex prefix without digits.
                    MalformedCase{"*X 1.5\n0x?.8", " Line 2: can't parse float value '0x?.8'"},
                    MalformedCase{"-0X. -0xz.1", " Line 1: can't parse float value '-0xz.1'"}));

// The fast float reader against the C library on random plain decimals.
TEST(FloatWords, FastReaderMatchesTheCLibrary) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(0, 9);
  for (int i = 0; i < 200000; ++i) {
    std::string word = (i & 1) ? "-" : "";
    const int whole = length(rng);
    const int fraction = length(rng);
    for (int d = 0; d < whole; ++d) word += char('0' + digit(rng));
    word += '.';
    for (int d = 0; d < fraction; ++d) word += char('0' + digit(rng));
    if (whole + fraction == 0) word += '0';
    word += (i % 3 == 0) ? ":" : "";
    float fast = 0.0f;
    float reference = 0.0f;
    ASSERT_TRUE(parseFloatWord(word.data(), word.size(), fast)) << word;
    ASSERT_EQ(std::sscanf(word.c_str(), "%f", &reference), 1);
    ASSERT_EQ(std::signbit(fast), std::signbit(reference)) << word;
    ASSERT_EQ(fast, reference) << word;
  }
}

// The same words in one long text, where the one-pass reader of the token stream takes
// them: each value as the C library reads the word.
TEST(FloatWords, StreamReaderMatchesTheCLibrary) {
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(0, 9);
  std::vector<std::string> words;
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    std::string word = (i & 1) ? "-" : "";
    const int whole = length(rng);
    const int fraction = length(rng);
    for (int d = 0; d < whole; ++d) word += char('0' + digit(rng));
    if (i % 5 != 0) word += '.';  // every fifth an Int
    for (int d = 0; d < fraction; ++d) word += char('0' + digit(rng));
    if (word.empty() || word == "-" || word == "." || word == "-.") word += '0';
    if (word[0] == '.') word = "0" + word;  // a number word begins with a digit or a minus
    word += (i % 3 == 0) ? ":" : "";
    words.push_back(word);
    text += word + ((i % 7 == 0) ? "\n\t" : "\t");
  }
  const auto tokens = dumpTokens(text);
  ASSERT_EQ(tokens.size(), words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (tokens[i].kind == Float) {
      float reference = 0.0f;
      ASSERT_EQ(std::sscanf(word.c_str(), "%f", &reference), 1) << word;
      ASSERT_EQ(std::signbit(tokens[i].real), std::signbit(reference)) << word;
      ASSERT_EQ(tokens[i].real, reference) << word;
    } else {
      ASSERT_EQ(tokens[i].kind, Int) << word;
      long long reference = 0;
      ASSERT_EQ(std::sscanf(word.c_str(), "%lld", &reference), 1) << word;
      reference = std::clamp<long long>(reference, kMin, kMax);
      ASSERT_EQ(tokens[i].integer, reference) << word;
    }
  }
}

// Files are mapped and checked by a block scan; bytes are copied and their carriage
// returns dropped first. Both must give the same tokens, status and log.
std::vector<TokenDump> dumpFileTokens(const std::string& bytes, int32_t* status, std::string* logText) {
  // One file per process: ctest runs these tests in parallel, and rewriting a file that
  // another process has mapped would take the pages from under it.
  const std::string path = testing::TempDir() + "/zot_tokenizer_file_" + std::to_string(getpid()) + ".ase";
  {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  SceneLog log(SceneLog::Sink::Memory);
  TokenStream stream;
  *status = tokenizeFile(path.c_str(), stream, log);
  *logText = log.text();
  std::vector<TokenDump> out;
  Token token{};
  while (*status == kTokenizeOk && stream.next(token)) {
    TokenDump dump{token.line, token.kind, -1, 0, 0.0f, ""};
    if (token.kind == Keyword) dump.row = keywordRow(token.value.keyword);
    if (token.kind == Identifier) dump.row = identifierRow(token.value.identifier);
    if (token.kind == Int) dump.integer = token.value.integer;
    if (token.kind == Float) dump.real = token.value.real;
    if (token.kind == String) dump.text = token.value.text;
    out.push_back(dump);
  }
  std::remove(path.c_str());
  return out;
}

void expectFileAsBytes(const std::string& bytes) {
  int32_t bufferStatus = 0;
  int32_t fileStatus = 0;
  std::string bufferLog;
  std::string fileLog;
  const auto fromBytes = dumpTokens(bytes, &bufferStatus, &bufferLog);
  EXPECT_EQ(dumpFileTokens(bytes, &fileStatus, &fileLog), fromBytes);
  EXPECT_EQ(fileStatus, bufferStatus);
  EXPECT_EQ(fileLog, bufferLog);
  // The block scan and the word by word reading find the same first fault.
  std::string dropped = bytes;
  dropped.resize(dropCarriageReturns(dropped.data(), dropped.size()));
  const WordFault byWords = findWordFaultByWords(dropped.data(), dropped.size());
  const WordFault scanned = findWordFault(dropped.data(), dropped.size(), nullptr);
  EXPECT_EQ(scanned.kind, byWords.kind);
  EXPECT_EQ(scanned.line, byWords.line);
  EXPECT_EQ(std::string(scanned.word, scanned.length), std::string(byWords.word, byWords.length));
}

TEST(FileReading, CarriageReturnsAfterWhereTheScanStopsStillCount) {
  const std::string longWord(1100, 'w');
  for (const std::string& bytes : {longWord + " -\r5", std::string("-x\r\n"), std::string("a\n-\r\r5"),
                                   std::string(1002, 'A') + " \"" + std::string(998, 'q') + "\r\r\" x",
                                   std::string("\"abc\r\"-\r5 \"\"-y"), std::string(70, '-') + "\r\n"}) {
    SCOPED_TRACE(bytes.substr(0, 40));
    expectFileAsBytes(bytes);
  }
}

// Random texts made of the pieces that matter to the scan: quotes, minus signs, line
// ends, NULs, long words, numbers, crossing the scan's 64-byte blocks anywhere.
TEST(FileReading, RandomTextsGiveTheSameTokensAsBytes) {
  const std::vector<std::string> pieces = {"\"", "-", "\r", "\r\n", "\n", std::string(1, '\0'), " ", "\t", "-.",
                                           "-x", "1.5", "\"a b\"", "*MESH_VERTEX", "{", "}", "-0.25", "7",
                                           std::string(1001, 'x'), std::string(998, 'q'), "-inf.", "Target", "A:",
                                           "0x", "0x?.8", "-0x.5", "0xg."};
  std::mt19937 rng(11);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(1, 60);
  // Every block scan the processor has.
  for (const BlockScan scan : {BlockScan::Avx512, BlockScan::Avx2, BlockScan::Sse2}) {
    if (!useBlockScan(scan)) continue;
    SCOPED_TRACE(static_cast<int>(scan));
    for (int i = 0; i < 400; ++i) {
      std::string bytes;
      for (int n = count(rng); n > 0; --n) bytes += pieces[pick(rng)];
      SCOPED_TRACE(i);
      expectFileAsBytes(bytes);
    }
  }
  useBlockScan(BlockScan::Best);
}

// The keyword lookup that reads a fixed width past the word agrees with the exact one,
// on every row, and on words one character short, long or different.
TEST(KeywordLookup, WideCompareMatchesTheExactOne) {
  for (int32_t row = 2; row < kKeywordRowCount; ++row) {
    const std::string text = keywordTable[row].text;
    std::string changed = text;
    changed.back() = 'x';
    for (const std::string& word : {text, text.substr(0, text.size() - 1), text + "X", text + "_", "*" + text, changed}) {
      std::string roomy = word + std::string(64, '\t');
      EXPECT_EQ(findKeywordWithRoom(roomy.data(), word.size()), findKeyword(word.data(), word.size())) << word;
    }
  }
}

// Texts for the stream's shortcuts: words that look like keywords but are not (prefixes,
// longer words, an asterisk inside), quoted words holding asterisks and blanks, braces,
// runs of separators over line ends, and repeated keyword orders such as the lists have.
std::string shortcutText(std::mt19937& rng, int32_t words) {
  const std::vector<std::string> pieces = {
      "*MESH_VERTEX", "*MESH_VERTEXNORMAL", "*MESH_FACENORMAL", "*MESH_FACE", "*MESH_SMOOTHING", "*MESH_MTLID",
      "*MESH_VERTE", "*MESH_VERTEXX", "*MESH_FACE_LIST", "*MESH_TFACE", "*UNKNOWN", "a*b", "x{y", "{", "}", "{abc",
      "\"q *MESH_FACE r\"", "\"\"", "0:", "A:", "12", "-3.5000", "0.0000", "25.0000", "1,2", "Target",
      std::string(70, 'w'), "*" + std::string(40, 'K')};
  const std::vector<std::string> separators = {" ", "\t", "\n", "\n\t\t\t", "    ", std::string(1, '\0'), "\t \n"};
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<size_t> separator(0, separators.size() - 1);
  std::uniform_int_distribution<int> repeat(0, 3);
  std::string text;
  while (words > 0) {
    // A short pattern of words, said over a few times, as list lines repeat.
    std::vector<std::string> pattern(1 + repeat(rng));
    for (std::string& word : pattern) word = pieces[piece(rng)];
    for (int times = 1 + repeat(rng); times > 0 && words > 0; --times) {
      for (const std::string& word : pattern) {
        text += word + separators[separator(rng)];
        --words;
      }
    }
  }
  return text + std::string(200, ' ');  // room after the last word for every shortcut
}

// Keywords met in repeating orders get the rows the exact lookup gives, whatever the
// stream guessed from the order before.
TEST(TokenStreamShortcuts, KeywordsInRepeatingOrdersGetTheirExactRows) {
  std::mt19937 rng(21);
  for (int round = 0; round < 300; ++round) {
    const std::string text = shortcutText(rng, 80);
    std::vector<std::string> asterisks;  // the bare words that begin with an asterisk, in order
    for (size_t at = 0; at < text.size();) {
      if (text[at] == '"') {
        at = text.find('"', at + 1) + 1;
        continue;
      }
      const size_t end = std::min(text.find_first_of(std::string(" \t\n\0", 4), at), text.size());
      if (end > at && text[at] == '*') asterisks.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    size_t next = 0;
    for (const TokenDump& token : dumpTokens(text)) {
      if (token.kind != Keyword || token.row <= kCloseBraceRow) continue;
      ASSERT_LT(next, asterisks.size());
      const std::string& word = asterisks[next++];
      ASSERT_EQ(token.row, keywordRow(findKeyword(word.data(), word.size()))) << word << " in round " << round;
    }
    EXPECT_EQ(next, asterisks.size());
  }
}

// Passing several words at once, and passing up to the next keyword, end where the
// word by word steps end: on the same token, with the same line.
TEST(TokenStreamShortcuts, PassingWordsInOneStepEndsWhereWordByWordDoes) {
  std::mt19937 rng(22);
  std::uniform_int_distribution<int32_t> count(1, 12);
  for (int round = 0; round < 300; ++round) {
    const std::string text = shortcutText(rng, 60);
    SceneLog log(SceneLog::Sink::Memory);
    TokenStream fast;
    TokenStream slow;
    ASSERT_EQ(tokenizeBuffer(text.data(), text.size(), fast, log), kTokenizeOk);
    ASSERT_EQ(tokenizeBuffer(text.data(), text.size(), slow, log), kTokenizeOk);
    for (int32_t step = 0;; ++step) {
      Token fromFast{};
      Token fromSlow{};
      bool fastHas = false;
      bool slowHas = true;
      if (step % 2 == 0) {
        const int32_t n = count(rng);
        fastHas = fast.skipWords(n) && fast.next(fromFast);
        for (int32_t i = 0; i < n && slowHas; ++i) slowHas = slow.skipWord();
        slowHas = slowHas && slow.next(fromSlow);
      } else {
        fastHas = fast.nextKeyword(fromFast);
        while ((slowHas = slow.next(fromSlow)) && fromSlow.kind != Keyword) {
        }
      }
      ASSERT_EQ(fastHas, slowHas) << "round " << round << " step " << step;
      if (!fastHas) break;
      ASSERT_EQ(fromFast.line, fromSlow.line) << "round " << round << " step " << step;
      ASSERT_EQ(fromFast.kind, fromSlow.kind) << "round " << round << " step " << step;
      if (fromFast.kind == Keyword) {
        ASSERT_EQ(fromFast.value.keyword, fromSlow.value.keyword);
      } else if (fromFast.kind == Int) {
        ASSERT_EQ(fromFast.value.integer, fromSlow.value.integer);
      } else if (fromFast.kind == String) {
        ASSERT_STREQ(fromFast.value.text, fromSlow.value.text);
      }
    }
  }
}

}  // namespace
