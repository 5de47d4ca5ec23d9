/*
 * Turns script text into a list of tokens in one forward scan. Tokenize starts a Lexer on the
 * text, and Run calls Next until it gets an End or Error token, so the first bad spot ends the
 * list. Next skips blanks and comments, then picks a scanner by the first character left. The
 * scanners share one cursor, which moves only through Advance so that offset, line and column stay
 * in step.
 */
#include "engine/script/lexer.h"

#include <array>
#include <charconv>
#include <utility>

namespace tavorin::script {
namespace {

struct Keyword {
  const char* text;
  Tok kind;
};

// The spellings must be lower case, because Name compares them with text it has already lowered.
// TokenKindText searches the same table by kind, so a keyword added here is also named in
// messages.
constexpr std::array kKeywords{
    Keyword{"and", Tok::KwAnd},         Keyword{"array", Tok::KwArray},   Keyword{"begin", Tok::KwBegin},
    Keyword{"case", Tok::KwCase},       Keyword{"const", Tok::KwConst},   Keyword{"div", Tok::KwDiv},
    Keyword{"do", Tok::KwDo},           Keyword{"downto", Tok::KwDownto}, Keyword{"else", Tok::KwElse},
    Keyword{"end", Tok::KwEnd},         Keyword{"for", Tok::KwFor},       Keyword{"forward", Tok::KwForward},
    Keyword{"function", Tok::KwFunction}, Keyword{"if", Tok::KwIf},       Keyword{"mod", Tok::KwMod},
    Keyword{"not", Tok::KwNot},         Keyword{"of", Tok::KwOf},         Keyword{"or", Tok::KwOr},
    Keyword{"procedure", Tok::KwProcedure}, Keyword{"program", Tok::KwProgram},
    Keyword{"repeat", Tok::KwRepeat},   Keyword{"shl", Tok::KwShl},       Keyword{"shr", Tok::KwShr},
    Keyword{"then", Tok::KwThen},       Keyword{"to", Tok::KwTo},         Keyword{"type", Tok::KwType},
    Keyword{"until", Tok::KwUntil},
    Keyword{"uses", Tok::KwUses},       Keyword{"var", Tok::KwVar},       Keyword{"while", Tok::KwWhile},
    Keyword{"xor", Tok::KwXor},
};

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      Token t = Next();
      const bool stop = t.kind == Tok::End || t.kind == Tok::Error;
      out.push_back(std::move(t));
      if (stop) break;
    }
    return out;
  }

 private:
  // Past the end this gives '\0', which is no digit, letter or symbol, so the digit loops need no
  // end test. A zero byte in the text looks the same, which is why loops that skip free text also
  // ask AtEnd.
  char Peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  bool AtEnd() const { return i_ >= s_.size(); }

  // Columns count characters: UTF-8 continuation bytes do not advance them.
  void Advance() {
    // There is no bounds check here, so callers must know a character is left, from AtEnd or from
    // a Peek that matched one.
    const char c = s_[i_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column_;
    }
  }

  Token Make(Tok kind, Pos pos, std::size_t start) {
    Token t;
    t.kind = kind;
    t.pos = pos;
    t.original = std::string(s_.substr(start, i_ - start));
    return t;
  }
  Token Fail(Pos pos, std::string reason) {
    Token t;
    t.kind = Tok::Error;
    t.pos = pos;
    t.text = std::move(reason);
    return t;
  }

  // Skips blanks and comments; false with `error` set on an unterminated comment.
  bool SkipSpace(Token& error) {
    // Blanks and comments may alternate, so the loop goes round until neither is next. Comments do
    // not nest: the first closing mark ends one.
    for (;;) {
      while (!AtEnd() && static_cast<unsigned char>(Peek()) <= ' ') Advance();
      if (AtEnd()) return true;
      // Kept so that an unterminated comment is reported where it opens, not at the end of the
      // text.
      const Pos start{line_, column_};
      if (Peek() == '{') {
        while (!AtEnd() && Peek() != '}') Advance();
        if (AtEnd()) {
          error = Fail(start, "Unterminated comment");
          return false;
        }
        Advance();
      } else if (Peek() == '(' && Peek(1) == '*') {
        // Both opening characters are passed before the search, so the star in "(*)" cannot also
        // serve as the start of the closing mark.
        Advance();
        Advance();
        while (!AtEnd() && !(Peek() == '*' && Peek(1) == ')')) Advance();
        if (AtEnd()) {
          error = Fail(start, "Unterminated comment");
          return false;
        }
        Advance();
        Advance();
      } else if (Peek() == '/' && Peek(1) == '/') {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else {
        return true;
      }
    }
  }

  Token Next() {
    Token error;
    if (!SkipSpace(error)) return error;
    const Pos pos{line_, column_};
    const std::size_t start = i_;
    if (AtEnd()) return Make(Tok::End, pos, start);
    const char c = Peek();
    if (IsNameStart(c)) return Name(pos, start);
    if (IsDigit(c)) return Number(pos, start);
    if (c == '$') return Hex(pos, start);
    if (c == '\'' || c == '#') return String(pos, start);
    Advance();
    auto two = [&](char next, Tok twoKind, Tok oneKind) {
      if (Peek() == next) {
        Advance();
        return Make(twoKind, pos, start);
      }
      return Make(oneKind, pos, start);
    };
    switch (c) {
      case '+': return Make(Tok::Plus, pos, start);
      case '-': return Make(Tok::Minus, pos, start);
      case '*': return Make(Tok::Star, pos, start);
      case '/': return Make(Tok::Slash, pos, start);
      case '=': return Make(Tok::Equal, pos, start);
      case '(': return Make(Tok::LParen, pos, start);
      case ')': return Make(Tok::RParen, pos, start);
      case '[': return Make(Tok::LBracket, pos, start);
      case ']': return Make(Tok::RBracket, pos, start);
      case ',': return Make(Tok::Comma, pos, start);
      case ';': return Make(Tok::Semicolon, pos, start);
      case ':': return two('=', Tok::Assign, Tok::Colon);
      case '.': return two('.', Tok::DotDot, Tok::Dot);
      case '>': return two('=', Tok::GreaterEq, Tok::Greater);
      case '<':
        if (Peek() == '>') {
          Advance();
          return Make(Tok::NotEqual, pos, start);
        }
        return two('=', Tok::LessEq, Tok::Less);
      default: break;
    }
    // Plain char may be signed, so the byte is made unsigned before comparing and printing: 0xC3
    // is reported as code 195, not as a negative number.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) return Fail(pos, std::string("Illegal character '") + c + "'");
    return Fail(pos, "Illegal character (code " + std::to_string(u) + ")");
  }

  Token Name(Pos pos, std::size_t start) {
    while (!AtEnd() && (IsNameStart(Peek()) || IsDigit(Peek()))) Advance();
    Token t = Make(Tok::Name, pos, start);
    t.text.reserve(t.original.size());
    for (char ch : t.original) t.text.push_back(Lower(ch));
    for (const Keyword& k : kKeywords)
      if (t.text == k.text) t.kind = k.kind;
    return t;
  }

  Token Number(Pos pos, std::size_t start) {
    while (IsDigit(Peek())) Advance();
    bool real = false;
    // "1..5" is a range, not the real "1." followed by ".5".
    if (Peek() == '.' && IsDigit(Peek(1))) {
      real = true;
      Advance();
      while (IsDigit(Peek())) Advance();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      // Offset of the first exponent digit: 2 for "e-5", 1 for "e5". Nothing is consumed until a
      // digit is seen there, so "2e+" stops after the 2 and is refused by the letter check at the
      // end.
      const std::size_t signAt = (Peek(1) == '+' || Peek(1) == '-') ? 2 : 1;
      if (IsDigit(Peek(signAt))) {
        real = true;
        for (std::size_t k = 0; k < signAt; ++k) Advance();
        while (IsDigit(Peek())) Advance();
      }
    }
    Token t = Make(real ? Tok::RealLit : Tok::IntLit, pos, start);
    const char* first = t.original.data();
    const char* last = first + t.original.size();
    if (real) {
      auto [p, ec] = std::from_chars(first, last, t.realValue);
      if (ec != std::errc() || p != last) return Fail(pos, "Invalid number '" + t.original + "'");
    } else {
      // The value must fit a signed 64-bit integer, so 9223372036854775807 passes and
      // 9223372036854775808 fails. A minus sign is a separate token and does not widen the range.
      auto [p, ec] = std::from_chars(first, last, t.intValue);
      if (ec != std::errc() || p != last) return Fail(pos, "Integer constant too large: " + t.original);
    }
    // A letter or underscore glued to a number is an error rather than a new token: "12abc" gives
    // Invalid number '12a'.
    if (IsNameStart(Peek())) return Fail(pos, "Invalid number '" + t.original + Peek() + "'");
    return t;
  }

  Token Hex(Pos pos, std::size_t start) {
    Advance();
    const std::size_t digits = i_;
    while (IsHexDigit(Peek())) Advance();
    if (i_ == digits) return Fail(pos, "Hexadecimal digits expected after '$'");
    Token t = Make(Tok::IntLit, pos, start);
    // Parsed as unsigned and then converted to signed, so all 64 bits can be written:
    // $FFFFFFFFFFFFFFFF becomes -1. A value needing more bits is refused.
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(s_.data() + digits, s_.data() + i_, v, 16);
    if (ec != std::errc() || p != s_.data() + i_) return Fail(pos, "Integer constant too large: " + t.original);
    t.intValue = static_cast<std::int64_t>(v);
    return t;
  }

  // 'text' with '' for a quote, glued to #nn character codes: 'a'#13#10'b'.
  Token String(Pos pos, std::size_t start) {
    std::string value;
    // Each round takes one quoted piece or one character code, and anything else, even a blank,
    // ends the literal. The example above yields four characters: a, 13, 10 and b.
    for (;;) {
      if (Peek() == '\'') {
        const Pos open{line_, column_};
        Advance();
        for (;;) {
          if (AtEnd() || Peek() == '\n' || Peek() == '\r') return Fail(open, "Unterminated string");
          if (Peek() == '\'') {
            Advance();
            // A quote right after a quote stands for one quote character and the piece goes on;
            // otherwise the piece is closed. So '''' yields a single quote.
            if (Peek() == '\'') {
              value.push_back('\'');
              Advance();
              continue;
            }
            break;
          }
          value.push_back(Peek());
          Advance();
        }
      } else if (Peek() == '#') {
        const Pos at{line_, column_};
        Advance();
        int code = 0;
        int n = 0;
        if (Peek() == '$') {
          Advance();
          // The digit limits keep code small, at most 4095 here and 9999 in decimal, so it cannot
          // overflow before the range check. #$41 and #65 both give 65.
          while (IsHexDigit(Peek()) && n < 3) {
            const char d = Lower(Peek());
            code = code * 16 + (IsDigit(d) ? d - '0' : d - 'a' + 10);
            Advance();
            ++n;
          }
        } else {
          while (IsDigit(Peek()) && n < 4) {
            code = code * 10 + (Peek() - '0');
            Advance();
            ++n;
          }
        }
        if (n == 0 || code > 255) return Fail(at, "Invalid character code");
        // The code is stored as one raw byte; codes from 128 up are not encoded as UTF-8.
        value.push_back(static_cast<char>(code));
      } else {
        break;
      }
    }
    Token t = Make(Tok::StrLit, pos, start);
    t.text = std::move(value);
    return t;
  }

  // A view, not a copy: the source must outlive the Lexer. Tokens hold their own strings and do
  // not depend on it.
  std::string_view s_;
  std::size_t i_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

std::string TokenKindText(Tok kind) {
  switch (kind) {
    case Tok::End: return "end of file";
    case Tok::Error: return "error";
    case Tok::Name: return "identifier";
    case Tok::IntLit: return "integer constant";
    case Tok::RealLit: return "real constant";
    case Tok::StrLit: return "string constant";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Equal: return "'='";
    case Tok::NotEqual: return "'<>'";
    case Tok::Less: return "'<'";
    case Tok::Greater: return "'>'";
    case Tok::LessEq: return "'<='";
    case Tok::GreaterEq: return "'>='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::Comma: return "','";
    case Tok::Semicolon: return "';'";
    case Tok::Colon: return "':'";
    case Tok::Assign: return "':='";
    case Tok::Dot: return "'.'";
    case Tok::DotDot: return "'..'";
    default: break;
  }
  for (const Keyword& k : kKeywords)
    if (k.kind == kind) return std::string("'") + k.text + "'";
  return "token";
}

// Keywords reach the default case and appear in the table's lower-case spelling, whatever the
// script wrote. The content of a string literal is not echoed.
std::string TokenText(const Token& token) {
  switch (token.kind) {
    case Tok::End: return "end of file";
    case Tok::Name:
    case Tok::IntLit:
    case Tok::RealLit: return "'" + token.original + "'";
    case Tok::StrLit: return "string constant";
    default: return TokenKindText(token.kind);
  }
}

std::vector<Token> Tokenize(std::string_view source) { return Lexer(source).Run(); }

}  // namespace tavorin::script
