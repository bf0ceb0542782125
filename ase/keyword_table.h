// The scene format's vocabulary: the keyword rows the walker dispatches on and the
// bare words that become named constants.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ase/token.h"

constexpr int32_t kKeywordRowCount = 59;
constexpr int32_t kIdentifierRowCount = 10;
constexpr int32_t kOpenBraceRow = 0;
constexpr int32_t kCloseBraceRow = 1;
constexpr int32_t kUnknownKeywordRow = 58;

extern const KeywordEntry keywordTable[kKeywordRowCount];
extern const IdentifierEntry identifierTable[kIdentifierRowCount];

// The row of an asterisk word, compared whole and case-sensitively; the unknown row if none.
const KeywordEntry* findKeyword(const char* word, size_t length);

// The identifier row equal to the word, or null (the word is then a String).
const IdentifierEntry* findIdentifier(const char* word, size_t length);

inline int32_t keywordRow(const KeywordEntry* entry) { return static_cast<int32_t>(entry - keywordTable); }
inline int32_t identifierRow(const IdentifierEntry* entry) { return static_cast<int32_t>(entry - identifierTable); }
