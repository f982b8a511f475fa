/*
 * Cuts a statement into tokens in one left-to-right pass over a single index i. Each turn of the
 * loop looks at the character at i, picks a branch and leaves i just past what it read. The order
 * of the branches matters: special prefixes are tested before plain names, and two-character
 * symbols before single ones. Unterminated or unknown input ends in syntaxError; a finished pass
 * adds Tk::End, which is all that blank input yields.
 */
#include "tokenizer.h"

#include "sql_text.h"

namespace corvanta::db::dialect {

using namespace ast;

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    // A name may hold digits, $ and # but not start with them: A$1 is one Ident, while a leading $
    // ends in syntaxError.
    auto isIdStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isIdChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
               c == QLatin1Char('#');
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            // The search starts after the opening pair, so the star of the opening cannot also
            // close the comment.
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                syntaxError(QStringLiteral("comentário não terminado"));
            i = end + 2;
        } else if (c == QLatin1Char('\'') || ((c == QLatin1Char('n') || c == QLatin1Char('N')) && i + 1 < n &&
                                              s.at(i + 1) == QLatin1Char('\''))) {
            // Drops the N of N'abc', leaving the text abc. This branch has to precede the one for
            // names, which would take the N as an Ident.
            if (c != QLatin1Char('\''))
                ++i;
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(QStringLiteral("texto entre apóstrofos não terminado"));
                if (s.at(i) == QLatin1Char('\'')) {
                    // Two apostrophes inside a text stand for one: 'a''b' gives a'b, while ''
                    // alone gives an empty text.
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s.at(i++);
            }
            out.push_back({Tk::Str, v});
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 1 < n &&
                   s.at(i + 1) == QLatin1Char('\'')) {
            unsupported(QStringLiteral("literal q'...'"));
        } else if (c == QLatin1Char('"')) {
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(QStringLiteral("nome entre aspas não terminado"));
                if (s.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('"')) {
                        v += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s.at(i++);
            }
            out.push_back({Tk::QIdent, v});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            const int st = i;
            while (i < n && s.at(i).isDigit())
                ++i;
            // A dot belongs to the number unless a second dot follows: 1.5 is one Num, but 1..10
            // gives Num 1, Sym .. and Num 10.
            if (i < n && s.at(i) == QLatin1Char('.') && !(i + 1 < n && s.at(i + 1) == QLatin1Char('.'))) {
                ++i;
                while (i < n && s.at(i).isDigit())
                    ++i;
            }
            if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
                // j looks ahead, and i moves only once a digit is found: 2E-3 is one Num, but 2E
                // gives Num 2 and Ident E.
                int j = i + 1;
                if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && s.at(j).isDigit()) {
                    i = j;
                    while (i < n && s.at(i).isDigit())
                        ++i;
                }
            }
            out.push_back({Tk::Num, s.mid(st, i - st)});
        } else if (isIdStart(c)) {
            const int st = i;
            while (i < n && isIdChar(s.at(i)))
                ++i;
            out.push_back({Tk::Ident, s.mid(st, i - st)});
        } else if (c == QLatin1Char(':') && i + 1 < n && (isIdChar(s.at(i + 1)))) {
            // Skips the colon, so the token holds the bare name. Digits may come first here, which
            // admits :1; the pair := is left for the symbols below, since = is no name character.
            const int st = ++i;
            while (i < n && isIdChar(s.at(i)))
                ++i;
            out.push_back({Tk::Param, s.mid(st, i - st)});
        } else {
            static const char* const two[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", ".."};
            bool done = false;
            for (const char* t : two) {
                if (s.mid(i, 2) == QLatin1String(t)) {
                    out.push_back({Tk::Sym, QString::fromLatin1(t)});
                    i += 2;
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
            // The characters | ! ^ and : are missing from this list, so outside the pairs above
            // they are errors.
            if (QStringLiteral("(),.;+-*/=<>@%").contains(c)) {
                out.push_back({Tk::Sym, QString(c)});
                ++i;
            } else {
                syntaxError(quoteText(QString(c)));
            }
        }
    }
    out.push_back({Tk::End, QString()});
    return out;
}

} // namespace corvanta::db::dialect
