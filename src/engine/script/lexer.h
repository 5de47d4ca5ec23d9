#pragma once
// Splits script text into tokens. Keywords and names are case-insensitive:
// a name token carries its text in lower case for look-ups and as written for
// messages. Comments are { }, (* *) and // to the end of the line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::script {

struct Pos {
  int line = 0;
  int column = 0;
};

enum class Tok : std::uint8_t {
  End,
  Error,  // `text` holds the reason
  Name,
  IntLit,
  RealLit,
  StrLit,
  // symbols
  Plus, Minus, Star, Slash, Equal, NotEqual, Less, Greater, LessEq, GreaterEq,
  LParen, RParen, LBracket, RBracket, Comma, Semicolon, Colon, Assign, Dot, DotDot,
  // keywords
  KwAnd, KwArray, KwBegin, KwCase, KwConst, KwDiv, KwDo, KwDownto, KwElse, KwEnd, KwFor,
  KwForward, KwFunction, KwIf, KwMod, KwNot, KwOf, KwOr, KwProcedure, KwProgram, KwRepeat,
  KwShl, KwShr, KwThen, KwTo, KwType, KwUntil, KwUses, KwVar, KwWhile, KwXor,
};

struct Token {
  Tok kind = Tok::End;
  Pos pos;
  std::string text;      // lower-case name, string literal value or error reason
  std::string original;  // the token as written
  std::int64_t intValue = 0;
  double realValue = 0;
};

// How a token kind is written in messages ("';'", "'begin'", "identifier").
std::string TokenKindText(Tok kind);
// How a token is quoted in "... but X found" messages.
std::string TokenText(const Token& token);

// The whole text as tokens, ending with one End token, or with an Error token
// at the first character that cannot start a token.
std::vector<Token> Tokenize(std::string_view source);

}  // namespace tavorin::script
