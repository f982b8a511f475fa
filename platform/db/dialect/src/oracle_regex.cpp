/*
 * Translates an Oracle regular expression into a PCRE2 pattern, character by character, and
 * compiles it. compileRegex() first turns the match letters into Qt options and counts opening
 * parentheses for back references, then walks the pattern once, appending to the output text while
 * it tracks the open groups and whether a quantifier has something to repeat. A refusal during the
 * walk returns at once with a message in the result's error field and leaves the expression
 * default-constructed, so a caller must look at the error before it matches. The output text is
 * compiled after a complete walk.
 */
#include "oracle_regex.h"

namespace corvanta::db::dialect::oracle {

namespace {

QString refused(const QString& what) {
    return QStringLiteral("Construção SQL não suportada na base embutida: expressão regular com ") + what;
}

// A literal character as PCRE2 reads it, inside or outside a bracket expression.
QString literal(QChar c) {
    // Letters and digits must stay bare, since PCRE2 gives a backslash before them a meaning of
    // its own (\d, \b), while a backslash before ASCII punctuation or a space just makes it
    // literal. Units above 0x7f pass as they are, which also keeps the two halves of a surrogate
    // pair together.
    if (c.isLetterOrNumber() || c.unicode() > 0x7f)
        return QString(c);
    return QLatin1Char('\\') + c;
}

} // namespace

Regex compileRegex(const QString& pattern, const QString& matchParam, RegexUse use) {
    Regex r;
    // With Unicode properties, \w, \d and classes like [:alpha:] cover accented letters too, not
    // just ASCII.
    QRegularExpression::PatternOptions opts = QRegularExpression::UseUnicodePropertiesOption;
    bool multiline = false;
    for (QChar m : matchParam) {
        switch (m.unicode()) {
        case 'i':
            opts |= QRegularExpression::CaseInsensitiveOption;
            break;
        case 'c':
            // The letters apply in order and the last one wins: "ic" ends case-sensitive, "ci"
            // case-insensitive.
            opts &= ~QRegularExpression::CaseInsensitiveOption;
            break;
        case 'n':
            opts |= QRegularExpression::DotMatchesEverythingOption;
            break;
        case 'm':
            opts |= QRegularExpression::MultilineOption;
            multiline = true;
            break;
        case 'x':
            r.error = refused(QStringLiteral("o parâmetro 'x'"));
            return r;
        default:
            r.error = QStringLiteral("ORA-01760: argumento inválido para a função");
            return r;
        }
    }
    // Groups are numbered by their opening parenthesis; a back reference must name a group already closed.
    int total = 0;
    // Counted ahead of the walk so that a reference beyond the last group is told apart from one
    // to a group not closed yet. The character after a backslash is skipped, so \( opens nothing.
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('\\'))
            ++i;
        else if (pattern[i] == QLatin1Char('('))
            ++total;
    }
    QString out;
    // Numbers of the groups now open, innermost last: in ((a)b) the first ')' closes group 2, the
    // second group 1.
    std::vector<int> open;
    // Indexed by group number from 1; slot 0 is unused.
    std::vector<bool> closed(size_t(total) + 1, false);
    int opened = 0;
    bool atomStart = true;   // nothing a quantifier could apply to
    bool afterQuant = false; // the last item was a quantifier
    const int n = int(pattern.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        // Anything outside ASCII becomes 0 and so falls to the default branch as a literal.
        const char a = c.unicode() < 0x80 ? char(c.unicode()) : 0;
        if (a == '*' || a == '+' || a == '?' || a == '{') {
            QString q(c);
            if (a == '{') {
                int j = i + 1, m = 0, k = -1, digits = 0;
                // Capped at 100000 after each digit, so a long run of digits cannot overflow int
                // and still ends above the 65535 limit tested below.
                while (j < n && pattern[j].isDigit() && pattern[j].unicode() < 0x80)
                    m = std::min(m * 10 + pattern[j++].digitValue(), 100000), ++digits;
                if (j < n && pattern[j] == QLatin1Char(',')) {
                    ++j;
                    if (j < n && pattern[j].isDigit()) {
                        k = 0;
                        while (j < n && pattern[j].isDigit() && pattern[j].unicode() < 0x80)
                            k = std::min(k * 10 + pattern[j++].digitValue(), 100000);
                    }
                }
                // {2}, {2,} and {2,5} pass; {,5} and a lone '{' do not. A missing upper bound
                // leaves k at -1, which skips the order check.
                if (digits == 0 || j >= n || pattern[j] != QLatin1Char('}')) {
                    r.error = refused(QStringLiteral("'{' fora de um intervalo {m,n}"));
                    return r;
                }
                if (k >= 0 && k < m) {
                    r.error = QStringLiteral("ORA-12728: intervalo inválido na expressão regular");
                    return r;
                }
                if (m > 65535 || k > 65535) {
                    r.error = refused(QStringLiteral("intervalo maior que 65535"));
                    return r;
                }
                q = pattern.mid(i, j - i + 1);
                // Leaves i on the '}', so the loop's own ++i continues behind the interval.
                i = j;
            }
            if (afterQuant && a == '?') {
                out += QLatin1Char('?'); // non-greedy, as Oracle reads it
                afterQuant = false;
                continue;
            }
            // PCRE2 would read a*+ as a possessive quantifier, which gives up backtracking, so a
            // second quantifier is refused just like a leading one.
            if (atomStart || afterQuant) {
                r.error = refused(QStringLiteral("quantificador '%1' sem o que repetir").arg(q));
                return r;
            }
            out += q;
            afterQuant = true;
            continue;
        }
        afterQuant = false;
        switch (a) {
        case '\\': {
            if (i + 1 >= n) {
                r.error = refused(QStringLiteral("'\\' no fim"));
                return r;
            }
            const QChar d = pattern[++i];
            // In (a)\1 group 1 is closed and the reference passes; (a\1) names a group still open
            // and is refused; (a)\2 exceeds the total of 1 and gets ORA-12727.
            if (d.unicode() >= '1' && d.unicode() <= '9') {
                const int g = d.digitValue();
                if (g > total) {
                    r.error = QStringLiteral("ORA-12727: referência anterior inválida na expressão regular");
                    return r;
                }
                if (!closed[size_t(g)]) {
                    r.error = refused(QStringLiteral("referência \\%1 a um grupo ainda aberto").arg(g));
                    return r;
                }
                out += QLatin1Char('\\') + d;
            } else if (QStringLiteral("dDwWsS").contains(d)) {
                out += QLatin1Char('\\') + d;
            } else if (d.isLetterOrNumber()) {
                // After a backslash, letters such as b or A are assertions in PCRE2, so the
                // remaining letters and digits are refused rather than copied.
                r.error = refused(QStringLiteral("'\\%1'").arg(d));
                return r;
            } else {
                out += literal(d);
            }
            atomStart = false;
            break;
        }
        case '(':
            // PCRE2 starts its own constructs with (?, such as look-ahead and inline options.
            if (i + 1 < n && pattern[i + 1] == QLatin1Char('?')) {
                r.error = refused(QStringLiteral("'(?'"));
                return r;
            }
            open.push_back(++opened);
            out += c;
            atomStart = true;
            break;
        case ')':
            if (open.empty()) {
                r.error = QStringLiteral("ORA-12725: parênteses não correspondentes na expressão regular");
                return r;
            }
            closed[size_t(open.back())] = true;
            open.pop_back();
            out += c;
            atomStart = false;
            break;
        case '|':
            // PCRE2 takes the first alternative that matches, POSIX the longest: on "ab", a|ab
            // finds "a" in one and "ab" in the other. That changes the text found but not whether
            // there is a match, so Test lets it pass.
            if (use == RegexUse::Position) {
                r.error = refused(QStringLiteral("alternativa '|' onde conta a posição do texto achado"));
                return r;
            }
            out += c;
            atomStart = true;
            break;
        case '^':
            out += c;
            // An anchor has nothing to repeat, so ^* is refused like a leading quantifier.
            atomStart = true;
            break;
        case '$':
            out += multiline ? QStringLiteral("$") : QStringLiteral("\\z"); // never before a final newline
            atomStart = true;
            break;
        case '.':
            out += c;
            atomStart = false;
            break;
        case '[': {
            int j = i + 1;
            QString cls = QStringLiteral("[");
            if (j < n && pattern[j] == QLatin1Char('^')) {
                cls += QLatin1Char('^');
                ++j;
            }
            // first holds until one member has been read, also after '^', so the ']' in []a] and
            // [^]a] is a member and not the end.
            bool first = true, done = false;
            while (j < n) {
                const QChar x = pattern[j];
                if (x == QLatin1Char(']') && !first) {
                    done = true;
                    break;
                }
                first = false;
                if (x == QLatin1Char('[') && j + 1 < n &&
                    (pattern[j + 1] == QLatin1Char(':') || pattern[j + 1] == QLatin1Char('=') ||
                     pattern[j + 1] == QLatin1Char('.'))) {
                    const QChar kind = pattern[j + 1];
                    // For [[:digit:]] the search starts at index 3 and finds ":]" at 8; the name
                    // is the five characters between, and j moves to 10, the closing ']'.
                    const int end = pattern.indexOf(QString(kind) + QLatin1Char(']'), j + 2);
                    if (end < 0) {
                        r.error =
                            QStringLiteral("ORA-12726: colchete não correspondente na expressão regular");
                        return r;
                    }
                    const QString name = pattern.mid(j + 2, end - j - 2);
                    // Equivalence classes [=a=] and collating elements [.a.] stop here; [:name:]
                    // goes on.
                    if (kind != QLatin1Char(':')) {
                        r.error = refused(QStringLiteral("'[%1%2%1]'").arg(kind).arg(name));
                        return r;
                    }
                    static const QStringList classes = {
                        QStringLiteral("alpha"), QStringLiteral("digit"),  QStringLiteral("alnum"),
                        QStringLiteral("upper"), QStringLiteral("lower"),  QStringLiteral("space"),
                        QStringLiteral("punct"), QStringLiteral("print"),  QStringLiteral("graph"),
                        QStringLiteral("cntrl"), QStringLiteral("xdigit"), QStringLiteral("blank")};
                    if (!classes.contains(name)) {
                        r.error =
                            QStringLiteral("ORA-12729: classe de caracteres inválida na expressão regular");
                        return r;
                    }
                    cls += QStringLiteral("[:") + name + QStringLiteral(":]");
                    j = end + 2;
                    continue;
                }
                if (x == QLatin1Char('\\')) {
                    r.error = refused(QStringLiteral("'\\' entre colchetes"));
                    return r;
                }
                // A '-' right before the closing ']' forms no range, so [0-] falls through and
                // holds both characters.
                if (j + 2 < n && pattern[j + 1] == QLatin1Char('-') && pattern[j + 2] != QLatin1Char(']')) {
                    const QChar y = pattern[j + 2];
                    if (y == QLatin1Char('[') || y == QLatin1Char('\\')) {
                        r.error =
                            refused(QStringLiteral("intervalo entre colchetes terminado em '%1'").arg(y));
                        return r;
                    }
                    auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
                    if (!digit(x) || !digit(y)) {
                        // What falls between two letters depends on the session's NLS_SORT in Oracle.
                        r.error =
                            refused(QStringLiteral("intervalo '%1-%2' entre colchetes (a ordem depende do "
                                                   "NLS_SORT; use [[:alpha:]], [[:upper:]] ou [[:lower:]])")
                                        .arg(x)
                                        .arg(y));
                        return r;
                    }
                    if (y < x) {
                        r.error = QStringLiteral("ORA-12728: intervalo inválido na expressão regular");
                        return r;
                    }
                    cls += literal(x) + QLatin1Char('-') + literal(y);
                    j += 3;
                    continue;
                }
                cls += literal(x);
                ++j;
            }
            if (!done) {
                r.error = QStringLiteral("ORA-12726: colchete não correspondente na expressão regular");
                return r;
            }
            out += cls + QLatin1Char(']');
            // Rests on the closing ']', which the loop's ++i then passes.
            i = j;
            atomStart = false;
            break;
        }
        default:
            out += literal(c);
            atomStart = false;
        }
    }
    if (!open.empty()) {
        r.error = QStringLiteral("ORA-12725: parênteses não correspondentes na expressão regular");
        return r;
    }
    r.re = QRegularExpression(out, opts);
    // Catches what the walk let through but PCRE2 still rejects; the message quotes at most 60
    // characters of the Oracle pattern.
    if (!r.re.isValid()) {
        r.error = refused(QStringLiteral("'%1' (%2)").arg(pattern.left(60), r.re.errorString()));
        return r;
    }
    // Has Qt prepare the pattern now instead of during the first matches.
    r.re.optimize();
    r.groups = total;
    return r;
}

} // namespace corvanta::db::dialect::oracle
