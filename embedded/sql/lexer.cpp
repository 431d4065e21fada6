// Splits Oracle SQL and PL/SQL text into tokens.
#include "lexer.h"

#include <cctype>

#include "orvixdb/errors.h"
#include "orvixdb/text.h"
#include "orvixdb/types.h"

namespace orvixdb::sql {

namespace {

bool identStart(unsigned char c) { return std::isalpha(c) || c >= 0x80; }
bool identChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> out;
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = text[i];
        if (std::isspace(c)) { ++i; continue; }
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            auto end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            continue;
        }
        Token t;
        t.pos = static_cast<int>(i);
        if (identStart(c)) {
            size_t j = i;
            while (j < n && identChar(text[j])) ++j;
            t.kind = Tok::Ident;
            t.text = upperAscii(text.substr(i, j - i));
            i = j;
        } else if (c == '"') {
            auto end = text.find('"', i + 1);
            if (end == std::string_view::npos) throw oraErrorAt(t.pos, 1740);
            if (end == i + 1) throw oraErrorAt(t.pos, 1741);
            t.kind = Tok::QuotedIdent;
            t.text = std::string(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            size_t j = i;
            while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            if (j < n && text[j] == '.' && !(j + 1 < n && text[j + 1] == '.')) {
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            }
            if (j < n && (text[j] == 'e' || text[j] == 'E')) {
                size_t k = j + 1;
                if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(text[k]))) {
                    j = k;
                    while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
                }
            }
            t.kind = Tok::Number;
            t.text = std::string(text.substr(i, j - i));
            i = j;
        } else if (c == '\'') {
            std::string s;
            size_t j = i + 1;
            for (;;) {
                if (j >= n) throw oraErrorAt(t.pos, 1756);
                if (text[j] == '\'') {
                    if (j + 1 < n && text[j + 1] == '\'') { s += '\''; j += 2; continue; }
                    break;
                }
                s += text[j++];
            }
            t.kind = Tok::String;
            t.text = std::move(s);
            i = j + 1;
        } else if (c == ':' && i + 1 < n && (identChar(text[i + 1]) || text[i + 1] == '"')) {
            size_t j = i + 1;
            t.kind = Tok::Bind;
            if (text[j] == '"') {
                auto end = text.find('"', j + 1);
                if (end == std::string_view::npos) throw oraErrorAt(t.pos, 1740);
                t.text = std::string(text.substr(j + 1, end - j - 1));
                i = end + 1;
            } else {
                while (j < n && identChar(text[j])) ++j;
                t.text = upperAscii(text.substr(i + 1, j - i - 1));
                i = j;
            }
        } else {
            static const char* two[] = {"||", "<=", ">=", "<>", "!=", "^=", "=>", ":=", "..", "**"};
            t.kind = Tok::Op;
            bool matched = false;
            if (i + 1 < n) {
                for (const char* op : two) {
                    if (text[i] == op[0] && text[i + 1] == op[1]) {
                        t.text = op;
                        i += 2;
                        matched = true;
                        break;
                    }
                }
            }
            if (!matched) {
                static const std::string_view single = "()+-*/,.=<>;:%@";
                if (single.find(static_cast<char>(c)) == std::string_view::npos) throw oraErrorAt(t.pos, 911);
                t.text = std::string(1, static_cast<char>(c));
                ++i;
            }
            if (t.text == "!=" || t.text == "^=") t.text = "<>";
        }
        out.push_back(std::move(t));
    }
    Token end;
    end.pos = static_cast<int>(n);
    out.push_back(end);
    return out;
}

}  // namespace orvixdb::sql
