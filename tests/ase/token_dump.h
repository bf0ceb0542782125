// Test helper: the tokens of some bytes as plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ase/keyword_table.h"
#include "ase/tokenizer.h"

// Copies a token's value out of its union into plain fields, so that tokens can be compared and
// printed by gtest.
struct TokenDump {
  int32_t line;
  TokenKind kind;
  // Fields that the token's kind does not use keep their defaults (-1, 0, 0.0f, empty).
  int32_t row = -1;     // Keyword and Identifier rows
  int32_t integer = 0;  // Int
  float real = 0.0f;    // Float
  std::string text;     // String

  // The defaulted comparison checks every field, so unused fields must match as well; the
  // factories and dumpTokens fill them with the same defaults.
  bool operator==(const TokenDump&) const = default;
};

// Each factory sets only its kind's field and gives every other field the default.
inline TokenDump keywordToken(int32_t line, int32_t row) { return {line, Keyword, row, 0, 0.0f, ""}; }
inline TokenDump identifierToken(int32_t line, int32_t row) { return {line, Identifier, row, 0, 0.0f, ""}; }
inline TokenDump intToken(int32_t line, int32_t value) { return {line, Int, -1, value, 0.0f, ""}; }
inline TokenDump floatToken(int32_t line, float value) { return {line, Float, -1, 0, value, ""}; }
inline TokenDump stringToken(int32_t line, std::string text) { return {line, String, -1, 0, 0.0f, std::move(text)}; }

// Lets gtest print a readable token when an expectation fails.
inline std::ostream& operator<<(std::ostream& out, const TokenDump& t) {
  return out << "{line " << t.line << " kind " << t.kind << " row " << t.row << " int " << t.integer << " float "
             << t.real << " text '" << t.text << "'}";
}

// Tokenizes the bytes; status gets tokenizeBuffer's result and log its lines.
inline std::vector<TokenDump> dumpTokens(const std::string& bytes, int32_t* status = nullptr,
                                         std::string* logText = nullptr) {
  SceneLog log(SceneLog::Sink::Memory);
  TokenStream list;
  // The memory log collects tokenizer messages, such as malformed-word lines, for logText.
  const int32_t result = tokenizeBuffer(bytes.data(), bytes.size(), list, log);
  if (status != nullptr) *status = result;
  if (logText != nullptr) *logText = log.text();
  std::vector<TokenDump> out;
  Token token{};
  // Tokens are read only when tokenizing succeeded, so malformed input always yields an empty
  // list.
  while (result == kTokenizeOk && list.next(token)) {
    TokenDump dump{token.line, token.kind, -1, 0, 0.0f, ""};
    switch (token.kind) {
      case Keyword: dump.row = keywordRow(token.value.keyword); break;
      case Identifier: dump.row = identifierRow(token.value.identifier); break;
      case Int: dump.integer = token.value.integer; break;
      case Float: dump.real = token.value.real; break;
      // The text is copied into a std::string, so the dump does not depend on storage owned by the
      // token list.
      case String: dump.text = token.value.text; break;
    }
    out.push_back(dump);
  }
  return out;
}
