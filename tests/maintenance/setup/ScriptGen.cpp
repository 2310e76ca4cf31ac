/*
 * Builds random SQL scripts from a 64-bit seed, one generator per kind: scripts for the mariadb
 * client, scripts for the sqlite3 shell, and MariaDB scripts about file bytes, character sets and
 * the session's sql_mode. Each generator owns one Rng seeded once and appends to its own buffer,
 * so a script depends only on the seed and on the fixed order of its draws. MariaGen and SqliteGen
 * share Gen's line end, the ASCII choice, the key counter and the flag saying whether the client
 * has a statement pending. Each public function builds a fresh generator and calls run() once,
 * because the generators' state only accumulates. GeneratedScriptFails recognises the scripts that
 * end in a deliberately failing transaction.
 */
#include "ScriptGen.h"

#include <QByteArrayList>
#include <random>

namespace zvtest {

namespace {

// A seeded 64-bit Mersenne Twister whose helpers turn its raw output into bounded draws; every
// helper consumes exactly one raw number.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_gen(seed) {}
    // Result lies in [0, n) by taking the raw value modulo n, so n must be positive; below(3) on a
    // raw value of 10 gives 1.
    int below(int n) { return static_cast<int>(m_gen() % static_cast<std::uint64_t>(n)); }
    // True for draws 0 to percent-1: chance(30) holds for 30 of the 100 possible values, chance(0)
    // never and chance(100) always.
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty: the index is drawn in [0, size).
    QByteArray pick(const QByteArrayList& list) { return list[below(static_cast<int>(list.size()))]; }

private:
    // std::mt19937_64 gives the same sequence for a seed on every standard library, so a seed
    // names the same script everywhere.
    std::mt19937_64 m_gen;
};

// The pieces side by side, made in the order written: the operands of "+" are made in an order
// each compiler chooses, so a seed would give other scripts.
QByteArray seq(std::initializer_list<QByteArray> pieces) {
    // The elements of a braced list are evaluated left to right, which is what fixes the order of
    // the draws here.
    QByteArray out;
    for (const QByteArray& p : pieces)
        out += p;
    return out;
}

// Plain words for literals; several of them are statement keywords or client commands, so they end
// up inside quoted text where they must not act.
const QByteArrayList kWords = {"abc", "Zuvel", "x", "END", "BEGIN", "DELIMITER", "SET TERM ^", "GO", "CALL"};
// UTF-8 bytes as written in this source file.
const QByteArrayList kThai = {"ภาษาไทย", "แดง", "ก", "เงิน ๑๒๓"};
// Non-ASCII signs; sign() falls back on the ASCII spellings "e", "deg", "x" and "1/2".
const QByteArrayList kSigns = {"é", "°", "×", "½", "café"};
// A 4-byte UTF-8 sequence. MariaGen uses it only in utf8mb4 scripts; SqliteGen uses it in every
// script that has non-ASCII text.
const QByteArray kEmoji = "\xF0\x9F\x98\x80";

// Text beyond ASCII, or ASCII in the scripts that have none.
QByteArray thai(Rng& r, bool nonAscii) {
    // Both branches draw exactly once, so switching nonAscii changes the words but not how many
    // numbers are drawn.
    return nonAscii ? r.pick(kThai) : r.pick({"thai", "dang"});
}
QByteArray sign(Rng& r, bool nonAscii) {
    // Same single draw as thai(), from the signs or their ASCII spellings.
    return nonAscii ? r.pick(kSigns) : r.pick({"e", "deg", "x", "1/2"});
}

// Text for a comment: anything but a line break and the end of a block comment.
QByteArray commentText(Rng& r, bool nonAscii) {
    // One to four pieces. The piece list is built before pick runs, so thai() draws on every round
    // even when its piece is not picked: two draws per round.
    QByteArray t;
    for (int i = 0, n = 1 + r.below(4); i < n; ++i)
        t += r.pick({"note", " ; ", "'", "\"", "`", thai(r, nonAscii), "INSERT INTO g VALUES (999, 'c')",
                     "--", "#", "/*", "DELIMITER", "$$", " "});
    return t;
}

// Text for a block comment: pieces side by side may not make its end.
QByteArray blockText(Rng& r, bool nonAscii) {
    QByteArray t = commentText(r, nonAscii);
    while (t.contains("*/"))
        t.replace("*/", "* /");
    return t;
}

// What both generators keep and write alike.
class Gen {
protected:
    // Draws begin only after begin() has been called; until then eol and nonAscii keep their
    // defaults.
    explicit Gen(std::uint64_t seed) : r(seed) {}

    // The script's line end and whether its texts go beyond ASCII.
    void begin() {
        // begin() must come first in run(): 30% of scripts use CRLF, and every later piece that
        // ends a line uses eol.
        eol = r.chance(30) ? "\r\n" : "\n";
        // 60% of scripts use Thai, signs and the emoji; the rest stay pure ASCII.
        nonAscii = r.chance(60);
    }

    // Piece 0 to 2 of a literal: a word of the scripts, Thai, a sign.
    QByteArray textPiece(int kind) {
        // kind comes from a literal's own draw, 0 to 2; the default branch therefore covers only
        // kind 2.
        switch (kind) {
        case 0:
            return r.pick(kWords);
        case 1:
            return thai(r, nonAscii);
        default:
            return sign(r, nonAscii);
        }
    }

    // Comments: on a line of their own, and between two tokens.
    QByteArray lineComment() { return "-- " + commentText(r, nonAscii) + eol; }
    // A block comment whose line break uses the script's eol, so a CRLF script keeps "\r\n" inside
    // the comment.
    QByteArray twoLineBlock() {
        // Each blockText draws anew, so the two lines usually differ.
        return seq({"/* ", blockText(r, nonAscii), eol, blockText(r, nonAscii), " */"});
    }
    // Spaces on both sides keep the comment from joining the tokens around it.
    QByteArray blockGap() { return " /* " + blockText(r, nonAscii) + " */ "; }

    // The one random source; every choice the generator makes goes through it in program order.
    Rng r;
    // The script being built; run() returns it whole.
    QByteArray out;
    QByteArray eol = "\n";
    bool nonAscii = true;
    // Set by statement(). Cleared when a comment is left on a statement's line or before the next
    // statement begins, which stops DELIMITER lines, word commands and exit from being written
    // where they would join a pending statement.
    bool atStatementStart = true; // the client's statement buffer is empty
    // Pre-incremented before each use, so the rows get the keys 1, 2, 3 and so on and no generated
    // row uses 0.
    int key = 0;
};

// ---- MariaDB

// A column whose name holds a terminator, quotes and a comment's start.
const QByteArray kOddName = "`n;'\"-- x`";

class MariaGen : Gen {
public:
    explicit MariaGen(std::uint64_t seed) : Gen(seed) {}

    // Order: line end and ASCII choice, character set flags, optional marker comment and leading
    // comment, SET NAMES, the table, 6 to 17 rounds, then an optional failing ending.
    QByteArray run() {
        begin();
        // Half the scripts declare utf8mb4. rawBytes needs nonAscii, so it occurs in about 60% ×
        // 15% = 9% of scripts.
        mb4 = r.chance(50);
        rawBytes = nonAscii && r.chance(15);
        mb4 = mb4 || rawBytes; // a file of raw bytes names its character set, else it is code page 874
        if (rawBytes)
            out += "-- " + r.pick(kThai) + eol; // UTF-8 Thai: the file is not code page 874
        if (r.chance(50))
            standaloneComment();
        if (mb4)
            statement(r.pick({"SET NAMES utf8mb4", "/*!40101 SET NAMES utf8mb4 */"}));
        // The fourth column has the odd name kOddName and defaults to NULL, so column-listed
        // inserts may leave it out.
        statement("CREATE TABLE " + table() + " (k INT PRIMARY KEY, s TEXT, b VARBINARY(400), " + kOddName +
                  " INT DEFAULT NULL) ENGINE=InnoDB" + (mb4 ? " DEFAULT CHARSET=utf8mb4" : ""));
        // below(12) gives 0 to 11, hence 6 to 17 rounds, each a regular step followed by the
        // client-only extras.
        for (int i = 0, n = 6 + r.below(12); i < n; ++i) {
            step();
            clientStep();
        }
        // At most one of the two endings, and always at the very end: failing with 15%, otherwise
        // exit with 10% of the remaining 85%, about 8.5%.
        if (r.chance(15))
            failingTransaction();
        else if (r.chance(10))
            exitEarly();
        return out;
    }

private:
    // What the client reads on its own: a DELIMITER block of several statements, its word commands.
    void clientStep() {
        // Two independent 10% draws, so a round may bring both extras, either one or neither.
        if (r.chance(10))
            severalInABlock();
        if (r.chance(10))
            wordCommand();
    }

    // Statements the client sends in one text; the server runs them in turn. No mode changes: the
    // client reads the whole text under the rule before it.
    void severalInABlock() {
        // It may write a DELIMITER line, which only stands alone where no statement is pending.
        if (!atStatementStart)
            return;
        // With ";" as delimiter the separators between the parts would end the text early. The new
        // delimiter stays in force after the block, for later steps as well.
        if (delim == ";") {
            const QByteArray next = r.pick({"$$", "//", ";;"});
            out += "DELIMITER " + next + eol;
            delim = next;
        }
        // Two to four parts, each a procedure trio, a small transaction or one insert.
        QByteArrayList parts;
        for (int i = 0, n = 2 + r.below(3); i < n; ++i) {
            switch (r.below(3)) {
            case 0: {
                const QByteArray name = "gp" + QByteArray::number(++routines);
                // inBody lowers the comment rate of gap() while the procedure's value is built.
                inBody = true;
                const QByteArray value = seq(
                    {"INSERT INTO g (k, s) VALUES (", QByteArray::number(++key), ",", gap(), literal(), ")"});
                inBody = false;
                parts << "DROP PROCEDURE IF EXISTS " + name
                      << seq({"CREATE PROCEDURE ", name, "()", eol, "BEGIN", eol, "  ", value, ";", eol,
                              "END"})
                      << "CALL " + name + "()";
                break;
            }
            case 1:
                parts << r.pick({"START TRANSACTION", "BEGIN"}) << insertText() << "COMMIT";
                break;
            default:
                parts << insertText();
                break;
            }
        }
        // Parts are joined with ";" and one of a space, a line end or two spaces, with no ";"
        // after the last: ["BEGIN", "INSERT …", "COMMIT"] becomes "BEGIN; INSERT …;\nCOMMIT".
        QByteArray text;
        for (qsizetype i = 0; i < parts.size(); ++i)
            text +=
                parts.at(i) + (i + 1 < parts.size() ? seq({";", r.pick({" ", eol, "  "})}) : QByteArray());
        // The test keeps the extra ";" out under the ";;" delimiter, where it would stand right
        // before it as ";;;".
        if (r.chance(30) && !delim.startsWith(';'))
            text += ";"; // the server runs nothing after it
        statement(text);
    }

    // A word of the client's own for its output, alone on its line where no statement is begun.
    void wordCommand() {
        // Word commands stand alone on their line, so none is written while a statement is
        // pending.
        if (!atStatementStart)
            return;
        const QByteArray word =
            r.pick({"warnings", "nowarning", "notee", "print", "rehash", "clear", "Warnings"});
        // An optional indent, the word, the current delimiter 30% of the time, then the line end.
        // atStatementStart stays true.
        out += seq({r.pick({"", "  "}), word, r.chance(30) ? delim : QByteArray(), eol});
    }

    // The script's own transaction with a failing statement, last: the client stops there and
    // leaves, so nothing of it stays (see GeneratedScriptFails).
    void failingTransaction() {
        // Zero to two inserts, the insert into the missing table, zero or one insert, then COMMIT.
        // Only this method and SqliteGen's counterpart write that table name, which
        // GeneratedScriptFails relies on.
        statement(r.pick({"START TRANSACTION", "BEGIN", "BEGIN WORK"}));
        for (int i = 0, n = r.below(3); i < n; ++i)
            insert();
        statement("INSERT INTO g_no_such_table VALUES (" + QByteArray::number(r.below(100)) + ")");
        for (int i = 0, n = r.below(2); i < n; ++i)
            insert();
        statement("COMMIT");
    }

    // "exit" or "quit": what follows is never read.
    void exitEarly() {
        if (!atStatementStart)
            return;
        // The exit word takes a whole line.
        out += r.pick({"exit", "quit", "EXIT"}) + eol;
        // The line after exit has no delimiter and a trailing word, and uses key 0, which no
        // generated row has; if it were read, the outcome or the state would show it.
        out += "INSERT INTO g VALUES (0, 'after the end') junk" + eol;
    }

    void step() {
        // Thirteen cases: inserts take 0 to 2 and the default, so 4 of 13; every other kind takes
        // 1 of 13.
        switch (r.below(13)) {
        case 0:
        case 1:
        case 2:
            insert();
            break;
        case 3:
            sqlMode();
            break;
        case 4:
            standaloneComment();
            break;
        case 5:
            executableComment();
            break;
        case 6:
            delimiter();
            break;
        case 7:
            procedure();
            break;
        case 8:
            function();
            break;
        case 9:
            trigger();
            break;
        case 10:
            transaction();
            break;
        case 11:
            concatenated();
            break;
        default:
            insert();
            break;
        }
    }

    // A statement and its terminator; the client's buffer is empty afterwards unless a comment follows
    // on the same line.
    void statement(const QByteArray& text) {
        // Text, then a line end before the delimiter 10% of the time, otherwise a space where the
        // text ends in "/", then the delimiter.
        out += text;
        if (r.chance(10))
            out += eol;
        else if (text.endsWith("*/") || text.endsWith('/'))
            out += " "; // the client finds "//" in "*///"
        out += delim;
        atStatementStart = true;
        // 15% of statements get a comment after the delimiter on the same line, and that line no
        // longer starts clean.
        if (r.chance(15)) {
            out += seq({r.pick({" -- ", " # ", "\t-- "}), commentText(r, nonAscii)});
            atStatementStart = false;
        }
        out += eol;
    }

    QByteArray table() {
        // Double-quoted names are used only while an ANSI mode is set. The 30% draw happens only
        // then, so ansi changes how many numbers are drawn.
        if (ansi && r.chance(30))
            return "\"g\"";
        return r.chance(40) ? "`g`" : "g";
    }

    // What stands between two tokens.
    QByteArray gap() {
        // 10% comments inside routine bodies, 35% elsewhere. Without a comment, a gap is a line
        // end plus two spaces 20% of the time, else one space.
        const int comments = inBody ? 10 : 35;
        if (!r.chance(comments))
            return r.chance(20) ? QByteArray(eol + "  ") : QByteArray(" ");
        switch (r.below(6)) {
        case 5:
            // The server takes the markers and the comments of a later version out of a body.
            return r.pick({" /*!40101 */ ", " /*M!100100 */", "/*!999999 x 'y' */", " /*!50700 z */ "});
        case 0:
            return blockGap();
        case 1:
            return " " + lineComment();
        case 2:
            return " #" + commentText(r, nonAscii) + eol;
        case 3:
            return " " + twoLineBlock() + " ";
        default:
            return " /*m! 'a lowercase m' */ ";
        }
    }

    QByteArray literal(bool simple = false) {
        // Double quotes only outside ANSI modes, where they delimit identifiers. Under ansi the
        // 25% draw is skipped.
        const char q = !ansi && r.chance(25) ? '"' : '\'';
        QByteArray body;
        // Simple literals have one to three pieces of the plain kinds 0 to 2; full ones have one
        // to seven pieces of sixteen kinds.
        for (int i = 0, n = 1 + r.below(simple ? 3 : 7); i < n; ++i) {
            const int kind = r.below(simple ? 3 : 16);
            switch (kind) {
            case 0:
            case 1:
            case 2:
                body += textPiece(kind);
                break;
            case 3:
                body += mb4 && nonAscii ? kEmoji : thai(r, nonAscii);
                break;
            case 4:
                body += ";";
                break;
            case 5:
                // The current delimiter inside the quotes, for example "$$ ", which must not end
                // the statement.
                body += delim + " ";
                break;
            case 6:
                body += r.pick({"--", "-- x", "#", "/*", "*/", "/*!40101 x */", "/*M!100100 y */"});
                break;
            case 7:
                // Two of the literal's own quote characters, which stand for one quote inside it.
                body += QByteArray(2, q);
                break;
            case 8:
                body += q == '\'' ? r.pick({"\"", "`"}) : r.pick({"'", "`"});
                break;
            case 9:
                // Under NO_BACKSLASH_ESCAPES a single backslash is an ordinary character.
                // Otherwise each pick is a backslash and one character, so the closing quote is
                // never escaped by accident.
                body += nbe ? QByteArray("\\")
                            : r.pick({"\\'", "\\\"", "\\\\", "\\n", "\\t", "\\r", "\\0", "\\Z", "\\%", "\\_",
                                      "\\b", "\\x"});
                break;
            case 10:
                body += eol;
                break;
            case 11:
                // A line inside the literal that starts like a comment or a client command.
                body += eol + r.pick({"-- a line", "#hash", "--=====", "DELIMITER ;", "/* c */"});
                break;
            case 12:
                body += "\t";
                break;
            case 13:
                body += r.pick({"%", "_", "  "});
                break;
            case 14:
                body += QByteArray::number(r.below(1000));
                break;
            default:
                // All three alternative delimiters inside one literal.
                body += "$$ // ;;";
                break;
            }
        }
        return q + body + q;
    }

    // A row's value may hold raw bytes in a plain text, which the client sends as they are.
    QByteArray binary(bool inRow = false) {
        // Only in row values of raw-byte scripts. The bytes are all 0x80 to 0xFF, so no quote,
        // backslash or NUL can appear unescaped.
        if (inRow && rawBytes && r.chance(30))
            return "'" + randomBytes(true) + "'";
        switch (r.below(5)) {
        case 0:
            return "NULL";
        case 1:
            return "X'" + randomBytes(false).toHex() + "'";
        case 2:
            // One to six random bytes plus a final 0x01, written as a 0x hex number of two to
            // seven bytes.
            return "0x" + QByteArray(randomBytes(false) + "\x01").toHex();
        case 3:
            if (rawBytes)
                return "_binary '" + randomBytes(true) + "'";
            // Without raw bytes, case 3 joins the default, so a _binary text then has 2 chances in
            // 5.
            [[fallthrough]];
        default:
            return "_binary " + literal(true);
        }
    }

    // Bytes for a binary value; raw ones only 0x80 to 0xFF, which the client passes on as they are.
    QByteArray randomBytes(bool high) {
        QByteArray b;
        for (int i = 0, n = 1 + r.below(6); i < n; ++i)
            b += static_cast<char>(high ? 0x80 + r.below(0x80) : r.below(256));
        return b;
    }

    // Values of k, s and b; of every column when positional.
    QByteArray values(int k, bool simple = false, bool positional = false) {
        // The optional fourth value fills kOddName when VALUES lists all four columns: values(3)
        // may give "(3, 'abc', NULL)", or "(3, 'abc', NULL, 42)" when positional.
        return seq({"(", QByteArray::number(k), ",", gap(), literal(simple), ",", gap(), binary(true),
                    positional ? seq({",", gap(), QByteArray::number(r.below(100))}) : QByteArray(), ")"});
    }

    QByteArray insertText() {
        switch (r.below(4)) {
        case 0:
            // Positional form: all four values, without a column list.
            return seq({"INSERT INTO", gap(), table(), " VALUES", gap(), values(++key, false, true)});
        case 1: {
            // Two rows, each with its own key drawn in turn.
            QByteArray rows = values(++key);
            rows += seq({",", gap(), values(++key)});
            return seq({"INSERT", gap(), "INTO ", table(), " (k, s, b) VALUES ", rows});
        }
        case 2:
            // SET form that names the odd column directly.
            return seq({"INSERT INTO ", table(), " SET k = ", QByteArray::number(++key), ", s =", gap(),
                        literal(), ", b = ", binary(), ", ", kOddName, " = ",
                        QByteArray::number(r.below(100))});
        default:
            // REPLACE with a key that has never been used yet, so it only inserts.
            return seq({"REPLACE INTO ", table(), " VALUES ", values(++key, false, true)});
        }
    }

    void insert() { statement(insertText()); }

    // Adjacent literals are one text; the versioned parts are kept or left out by the server.
    void concatenated() {
        // Two simple literals separated by a space; each versioned comment that follows holds one
        // more literal.
        QByteArray s = seq({literal(true), " ", literal(true)});
        if (r.chance(50))
            s += " /*!40101 " + literal(true) + " */";
        if (r.chance(50))
            s += " /*!999999 " + literal(true) + " */";
        if (r.chance(50))
            s += " /*M!100100 " + literal(true) + " */";
        statement("INSERT INTO " + table() + " (k, s) VALUES (" + QByteArray::number(++key) + ", " + s + ")");
    }

    void sqlMode() {
        // The empty string clears every mode. "ANSI" and "ANSI_QUOTES…" both start with "ANSI";
        // "TRADITIONAL" does not.
        static const QByteArrayList modes = {"",
                                             "NO_BACKSLASH_ESCAPES",
                                             "ANSI_QUOTES",
                                             "ANSI_QUOTES,NO_BACKSLASH_ESCAPES",
                                             "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES",
                                             "TRADITIONAL",
                                             "ANSI",
                                             "NO_AUTO_VALUE_ON_ZERO"};
        // The mode is drawn even for DEFAULT, so both outcomes draw the same numbers.
        const bool toDefault = r.chance(15);
        const QByteArray mode = r.pick(modes);
        QByteArray value = toDefault ? QByteArray("DEFAULT") : "'" + mode + "'";
        // The value is quoted according to the ansi flag from before this statement, which is the
        // mode under which it is read.
        if (!toDefault && !ansi && r.chance(25))
            value = "\"" + mode + "\"";
        switch (r.below(4)) {
        case 0:
            statement("SET sql_mode = " + value);
            break;
        case 1:
            statement("SET SESSION sql_mode=" + value);
            break;
        case 2:
            statement("SET @@sql_mode = " + value);
            break;
        default:
            statement("/*!40101 SET SQL_MODE=" + value + " */");
            break;
        }
        // The flags follow the statement just written and steer the quoting of later literals and
        // table names. DEFAULT clears both.
        nbe = !toDefault && mode.contains("NO_BACKSLASH_ESCAPES");
        ansi = !toDefault && mode.startsWith("ANSI");
    }

    void standaloneComment() {
        // While a statement is pending only the two block forms, 0 and 1, are drawn.
        switch (r.below(atStatementStart ? 5 : 2)) {
        case 0:
            // A multi-line block that falls through to clear atStatementStart after the switch;
            // case 1 clears it itself.
            out += seq({"/* ", blockText(r, nonAscii), eol, blockText(r, nonAscii), eol, " */", eol});
            break;
        case 1:
            out += "/* " + blockText(r, nonAscii) + " */" + eol;
            atStatementStart = false;
            return;
        case 2:
            // The line-comment forms 2 to 4 leave atStatementStart as it is.
            out += lineComment();
            return;
        case 3:
            out += "#" + commentText(r, nonAscii) + eol;
            return;
        default:
            out += r.pick({"--==========================", "--------",
                           QByteArray("--=== " + commentText(r, nonAscii))}) +
                   eol;
            return;
        }
        atStatementStart = false;
    }

    void executableComment() {
        // The key and the literal are drawn before the version prefix, and only one prefix is
        // picked.
        const QByteArray insert =
            "INSERT INTO g (k, s) VALUES (" + QByteArray::number(++key) + ", " + literal(true) + ")";
        statement(r.pick({"/*!40101 ", "/*!50503 ", "/*!99999 ", "/*!999999 ", "/*!110000 ", "/*M!100100 ",
                          "/*M!999999 "}) +
                  insert + " */");
    }

    void delimiter() {
        if (!atStatementStart)
            return;
        // ";" is among the choices, so scripts may return to the default delimiter.
        const QByteArray next = r.pick({"$$", "//", ";;", "|", ";"});
        out += r.pick({"DELIMITER ", "delimiter "}) + next + eol;
        delim = next;
    }

    // Bodies of several statements need a delimiter other than ";".
    QByteArray bodyOf(const QByteArrayList& statements) {
        // With ";" as delimiter, or a single statement, the body is the bare statement without
        // BEGIN…END, because a ";" inside it would end the CREATE.
        if (delim == ";" || statements.size() == 1)
            return statements.first();
        QByteArray body = "BEGIN" + eol;
        for (const QByteArray& s : statements)
            body += "  " + s + ";" + (r.chance(30) ? gap() : QByteArray()) + eol;
        return body + "END";
    }

    void procedure() {
        inBody = true;
        const QByteArray name = "gp" + QByteArray::number(++routines);
        QByteArrayList body;
        // Under ";" the body has exactly one insert; otherwise one to three.
        for (int i = 0, n = delim == ";" ? 1 : 1 + r.below(3); i < n; ++i)
            body << seq(
                {"INSERT INTO g (k, s) VALUES (", QByteArray::number(++key), ",", gap(), literal(), ")"});
        statement("CREATE PROCEDURE " + name + "()" + eol + bodyOf(body));
        inBody = false;
        // Called right away, so its rows land in g under the mode and delimiter of the time.
        statement("CALL " + name + "()");
    }

    void function() {
        inBody = true;
        const QByteArray name = "gf" + QByteArray::number(++routines);
        // A single RETURN statement, so it works under any delimiter.
        statement(seq({"CREATE FUNCTION ", name, "(x TEXT) RETURNS TEXT DETERMINISTIC", eol,
                       "RETURN CONCAT(x,", gap(), literal(), ")"}));
        inBody = false;
        // The function's result, its argument joined to the literal from its body, goes into
        // column s.
        statement("INSERT INTO g (k, s) VALUES (" + QByteArray::number(++key) + ", " + name + "(" +
                  literal() + "))");
    }

    void trigger() {
        inBody = true;
        const QByteArray name = "gt" + QByteArray::number(++routines);
        QByteArrayList body;
        // One SET under ";", one or two otherwise; each appends a literal to NEW.s.
        for (int i = 0, n = delim == ";" ? 1 : 1 + r.below(2); i < n; ++i)
            body << "SET NEW.s = CONCAT(IFNULL(NEW.s, ''), " + literal() + ")";
        // The trigger stays in force, so every later insert into g, in any form, has its s changed
        // by it.
        statement("CREATE TRIGGER " + name + " BEFORE INSERT ON g FOR EACH ROW" + eol + bodyOf(body));
        inBody = false;
        // Fires the new trigger at once.
        insert();
    }

    void transaction() {
        statement(r.pick({"START TRANSACTION", "BEGIN", "BEGIN WORK"}));
        for (int i = 0, n = 1 + r.below(3); i < n; ++i)
            insert();
        // 70% commit, 30% rollback, which discards the transaction's rows.
        statement(r.chance(70) ? r.pick({"COMMIT", "COMMIT WORK"}) : QByteArray("ROLLBACK"));
    }

    // The client delimiter currently in force; statement() appends it.
    QByteArray delim = ";";
    // nbe and ansi mirror the sql_mode most recently set through sqlMode().
    bool nbe = false;
    bool ansi = false;
    bool mb4 = false;
    bool rawBytes = false;
    bool inBody = false;
    // One counter for procedures, functions and triggers, so the names gp1, gf2, gt3 never repeat.
    int routines = 0;
};

// ---- SQLite

class SqliteGen : Gen {
public:
    explicit SqliteGen(std::uint64_t seed) : Gen(seed) {}

    QByteArray run() {
        begin();
        const bool dumpStyle = r.chance(30);
        if (dumpStyle) {
            out += "PRAGMA foreign_keys=OFF;" + eol + "BEGIN TRANSACTION;" + eol;
            // Keeps transaction() from writing a BEGIN inside the wrapping one, which SQLite
            // refuses.
            inTransaction = true;
        }
        // glog receives the trigger's rows.
        statement("CREATE TABLE " + table() + " (k INTEGER PRIMARY KEY, s TEXT, b BLOB)");
        statement("CREATE TABLE glog (k INTEGER, s TEXT)");
        for (int i = 0, n = 6 + r.below(12); i < n; ++i)
            step();
        // The wrapper is committed before the failing transaction, whose own BEGIN would otherwise
        // start inside it.
        if (inTransaction)
            out += "COMMIT;" + eol;
        if (r.chance(15))
            failingTransaction();
        return out;
    }

    // The script's own transaction with a failing statement, last, on a line with others: the
    // shell told to stop at an error (-bail) leaves it undone (see GeneratedScriptFails).
    void failingTransaction() {
        statement(r.pick({"BEGIN", "BEGIN TRANSACTION"}));
        for (int i = 0, n = r.below(3); i < n; ++i)
            insert();
        // Written without statement(), followed by a space or a line end, so the next statement
        // may share its line.
        out += "INSERT INTO g_no_such_table VALUES (" + QByteArray::number(r.below(100)) + ");" +
               r.pick({" ", eol});
        for (int i = 0, n = r.below(2); i < n; ++i)
            insert();
        statement(r.pick({"COMMIT", "END"}));
    }

private:
    void step() {
        // Nine cases: inserts take 0 to 2 and the default, so 4 of 9.
        switch (r.below(9)) {
        case 0:
        case 1:
        case 2:
            insert();
            break;
        case 3:
            comment();
            break;
        case 4:
            trigger();
            break;
        case 5:
            transaction();
            break;
        case 6:
            // Views are numbered through objects, the same counter as the triggers.
            statement(seq({"CREATE VIEW gv", QByteArray::number(++objects), " AS SELECT k, s ||", gap(),
                           literal(), " AS s FROM g"}));
            break;
        case 7:
            statement("PRAGMA user_version = " + QByteArray::number(r.below(100)));
            break;
        default:
            insert();
            break;
        }
    }

    void statement(const QByteArray& text) {
        out += text;
        // Unlike MariaGen, a comment after the ";" leaves atStatementStart true.
        atStatementStart = true;
        // 10% of statements put their ";" on a line of its own.
        if (r.chance(10))
            out += eol;
        out += ";";
        if (r.chance(15))
            out += " -- " + commentText(r, nonAscii);
        out += eol;
    }

    // Four spellings of the same table name: plain, double quotes, brackets and backticks.
    QByteArray table() { return r.pick({"g", "\"g\"", "[g]", "`g`"}); }

    QByteArray gap() {
        // 30% of gaps hold a comment; otherwise a line end plus two spaces 20% of the time, else
        // one space.
        if (!r.chance(30))
            return r.chance(20) ? QByteArray(eol + "  ") : QByteArray(" ");
        switch (r.below(4)) {
        case 0:
            return blockGap();
        case 1:
            return " " + lineComment();
        case 2:
            return " --=====" + eol;
        default:
            return " " + twoLineBlock() + " ";
        }
    }

    // Only single quotes. Inside them "''" is one quote, and backslashes are ordinary characters
    // in SQLite strings.
    QByteArray literal() {
        QByteArray body;
        for (int i = 0, n = 1 + r.below(7); i < n; ++i) {
            const int kind = r.below(12);
            switch (kind) {
            case 0:
            case 1:
            case 2:
                body += textPiece(kind);
                break;
            case 3:
                body += nonAscii ? kEmoji : QByteArray("smile");
                break;
            case 4:
                body += ";";
                break;
            case 5:
                body += r.pick({"--", "-- x", "/*", "*/", "#"});
                break;
            case 6:
                body += "''";
                break;
            case 7:
                body += r.pick({"\"", "`", "[", "]", "\\", "\\n"});
                break;
            case 8:
                body += eol;
                break;
            case 9:
                // A line end and text that looks like the end of a block or a statement, inside
                // the quotes.
                body += eol + r.pick({"END;", "COMMIT;", "-- a line", "/* c */", "go"});
                break;
            case 10:
                body += "\t";
                break;
            default:
                body += r.pick({"END", "BEGIN", "CASE WHEN"});
                break;
            }
        }
        return "'" + body + "'";
    }

    QByteArray blob() {
        if (r.chance(40))
            return "NULL";
        QByteArray b;
        // Zero to five bytes, so X'' (an empty blob) happens as well.
        for (int i = 0, n = r.below(6); i < n; ++i)
            b += static_cast<char>(r.below(256));
        return "X'" + b.toHex() + "'";
    }

    void insert() {
        // The key is drawn before the form.
        const QByteArray k = QByteArray::number(++key);
        switch (r.below(3)) {
        case 0:
            statement(seq(
                {"INSERT INTO", gap(), table(), " VALUES (", k, ",", gap(), literal(), ", ", blob(), ")"}));
            break;
        case 1:
            statement(seq(
                {"INSERT INTO ", table(), " (k, s) VALUES (", k, ", ", literal(), " || ", literal(), ")"}));
            break;
        default:
            statement(seq(
                {"INSERT OR REPLACE INTO ", table(), " VALUES (", k, ", ", literal(), ", ", blob(), ")"}));
            break;
        }
    }

    // A "#" line where a statement starts is a comment of the shell's own.
    void comment() {
        switch (r.below(4)) {
        case 0:
            out += lineComment();
            break;
        case 1:
            out += "--==========================" + eol;
            break;
        case 2:
            // "#" is used only where no statement is pending; elsewhere the same text becomes a
            // "--" comment.
            out += (atStatementStart ? "#" : "-- ") + commentText(r, nonAscii) + eol;
            break;
        default:
            out += twoLineBlock() + eol;
            atStatementStart = false; // the shell holds it as the start of the next statement
            break;
        }
    }

    void trigger() {
        const QByteArray name = "gt" + QByteArray::number(++objects);
        // AFTER INSERT on g, writing to glog, so every later insert into g adds rows to glog.
        QByteArray text = "CREATE TRIGGER " + name + " AFTER INSERT ON g" + eol;
        if (r.chance(30))
            text += "WHEN NEW.k > " + QByteArray::number(r.below(10)) + eol;
        text += "BEGIN" + eol;
        // The body's statements end with ";" inside BEGIN…END; literals in them may hold "END;" on
        // a line of their own.
        text += seq({"  INSERT INTO glog VALUES (NEW.k,", gap(), "CASE WHEN NEW.s IS NULL THEN ", literal(),
                     " ELSE ", literal(), " END);", eol});
        if (r.chance(50))
            text += seq({"  UPDATE glog SET s = s ||", gap(), literal(), " WHERE k = NEW.k;", eol});
        // statement() appends the ";" after END.
        statement(text + "END");
    }

    void transaction() {
        // Skipped entirely inside the dump-style wrapper, with no draw.
        if (inTransaction)
            return;
        statement(r.pick({"BEGIN", "BEGIN TRANSACTION", "BEGIN IMMEDIATE", "BEGIN DEFERRED"}));
        for (int i = 0, n = 1 + r.below(3); i < n; ++i)
            insert();
        // 75% one of the four commit spellings, 25% ROLLBACK.
        statement(r.chance(75) ? r.pick({"COMMIT", "END", "COMMIT TRANSACTION", "END TRANSACTION"})
                               : QByteArray("ROLLBACK"));
    }

    // True only between the dump-style BEGIN TRANSACTION and its COMMIT.
    bool inTransaction = false;
    int objects = 0;
};

// ---- MariaDB: the file's bytes and the script's session

// Code page 874 bytes of Thai words; the first three also read as UTF-8.
const QByteArrayList kCp874Words = {"\xE0\xB9\xB5\xC3", "\xE0\xB9\xBB\xD2\xC5", "\xE0\xB9\xA1\xE4\xB7",
                                    "\xE4\xB7\xC2", "\xC0\xD2\xC9\xD2"};
// What code page 874 has beyond tis620: … “ ” € and a dash.
const QByteArrayList kCp874Signs = {"\x85", "\x93", "\x94", "\x80", "\x96"};

// Generates MariaDB scripts with "\n" line ends, ";" endings and no comments. Their stored values
// depend on which bytes the file holds, which character set the session names, and whether
// NO_BACKSLASH_ESCAPES is on. run() returns the script together with any client options it needs.
class BytesGen {
public:
    explicit BytesGen(std::uint64_t seed) : r(seed) {}

    GeneratedScript run() {
        GeneratedScript out;
        // Fixed at the start; thai(), literal() and binary() all follow it.
        file = r.below(3);
        switch (file) {
        case 0:
            statement(r.pick({"SET NAMES utf8mb4", "/*!40101 SET NAMES utf8mb4 */",
                              "SET NAMES utf8mb4 COLLATE utf8mb4_bin",
                              "SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"}));
            break;
        case 1:
            statement(r.pick({"SET NAMES tis620", "/*!40101 SET NAMES tis620 */"}));
            break;
        default:
            // This file names no set in its text; the set is given to the client through this
            // option instead.
            out.clientOptions << QStringLiteral("--default-character-set=tis620");
            break;
        }
        // All of gb's columns but k and n are optional, so each step fills only some of them.
        statement("CREATE TABLE gb (k INT PRIMARY KEY, s VARCHAR(300), b BLOB, v VARBINARY(300), n INT, "
                  "h VARCHAR(300)) DEFAULT CHARSET=utf8mb4");
        // Six to fifteen steps.
        for (int i = 0, n = 6 + r.below(10); i < n; ++i)
            step();
        out.script = text;
        return out;
    }

private:
    void statement(const QByteArray& s) { text += s + ";\n"; }

    void step() {
        switch (r.below(8)) {
        case 0:
            // The row becomes quoted text under the current mode; see outer().
            statement("PREPARE st FROM " + outer(row()));
            statement("EXECUTE st");
            break;
        case 1:
            statement("EXECUTE IMMEDIATE " + outer(row()));
            break;
        case 2:
            mode();
            break;
        case 3: {
            const QByteArray k = QByteArray::number(++key);
            const QByteArray word = thai();
            const QByteArray fn = r.pick({"LENGTH", "CHAR_LENGTH", "HEX", "MD5"});
            // HEX and MD5 return text and go to h; LENGTH and CHAR_LENGTH return numbers and go to
            // n. All four depend on the bytes and the character set the server received.
            if (fn == "HEX" || fn == "MD5")
                statement("INSERT INTO gb (k, h) VALUES (" + k + ", " + fn + "('" + word + "'))");
            else
                statement("INSERT INTO gb (k, n) VALUES (" + k + ", " + fn + "('" + word + "'))");
            break;
        }
        case 4:
            // Collation changes only in the utf8mb4 file.
            if (file == 0 && r.chance(50))
                statement(r.pick({"SET NAMES utf8mb4 COLLATE utf8mb4_bin", "SET NAMES utf8mb4",
                                  "SET collation_connection = utf8mb4_bin"}));
            // UNION drops duplicates under the connection's collation: 'a' and 'A' count 1 under a
            // case-insensitive collation and 2 under utf8mb4_bin. The collation's name goes into
            // h.
            statement("INSERT INTO gb (k, n, h) SELECT " + QByteArray::number(++key) +
                      ", COUNT(*), @@collation_connection FROM (SELECT 'a' s UNION SELECT 'A') t");
            break;
        default:
            statement(row());
            break;
        }
    }

    // A row of a text, a BLOB and a VARBINARY value.
    QByteArray row() {
        // Draw order: key, text, then the BLOB value and the VARBINARY value.
        const QByteArray k = QByteArray::number(++key);
        const QByteArray s = literal();
        const QByteArray b = binary();
        const QByteArray v = binary();
        // s goes between quotes as it is; literal() writes quotes only as "''" or "\\'".
        return seq({"INSERT INTO gb (k, s, b, v) VALUES (", k, ", '", s, "', ", b, ", ", v, ")"});
    }

    // A statement as the text of PREPARE or EXECUTE IMMEDIATE, read under the same mode.
    QByteArray outer(const QByteArray& statement) {
        QByteArray q;
        for (const char c : statement) {
            // Under NO_BACKSLASH_ESCAPES a quote is always doubled; otherwise it becomes "''" or
            // "\\'" half the time each.
            if (c == '\'')
                q += nbe || r.chance(50) ? "''" : "\\'";
            else if (c == '\\' && !nbe)
                q += "\\\\";
            else
                q += c;
        }
        return "'" + q + "'";
    }

    QByteArray thai() {
        // Only file 0 uses UTF-8 Thai; the others use the code page 874 words.
        if (file == 0)
            return r.pick(kThai);
        QByteArray w = r.pick(kCp874Words);
        // The extra signs appear only in file 1, 30% of the time.
        if (file == 1 && r.chance(30))
            w += r.pick(kCp874Signs);
        return w;
    }

    // A text's body: words, Thai, 4-byte characters, raw bytes in a file that names its set, and
    // escapes under the mode in force.
    QByteArray literal() {
        QByteArray body;
        for (int i = 0, n = 1 + r.below(5); i < n; ++i) {
            switch (r.below(6)) {
            case 0:
                body += r.pick({"abc", " ", ";", "--", "#", "/*", "\"", "`"});
                break;
            case 1:
                body += thai();
                break;
            case 2:
                // 4-byte and other UTF-8 sequences only in the utf8mb4 file; the others get one
                // more Thai word.
                body += file == 0 ? r.pick({"\xF0\x9F\x98\x80", "\xEF\xBE\x80", "\xF0\x90\x80\x80"}) : thai();
                break;
            case 3:
                body +=
                    nbe ? r.pick({"\\", "''", "\\n"}) : r.pick({"\\t", "\\\\", "\\'", "''", "\\n", "\\0"});
                break;
            default:
                body += r.pick({"x", "Zuvel", "1"});
                break;
            }
        }
        return body;
    }

    // A binary value: raw bytes, runs that form 4-byte UTF-8 characters, as a text or hex.
    QByteArray binary() {
        QByteArray bytes;
        // Zero to eleven pieces, so a value may be empty. A quarter of them are fixed multi-byte
        // runs, the rest single random bytes 0 to 255.
        for (int i = 0, n = r.below(12); i < n; ++i)
            bytes += r.chance(25) ? r.pick({"\xF0\x9F\x98\x80", "\x80\xF0\x9F\x98", "\xE0\xB8\x81"})
                                  : QByteArray(1, static_cast<char>(r.below(256)));
        switch (r.below(3)) {
        case 0:
            return "X'" + bytes.toHex() + "'";
        case 1:
            return "_binary '" + escaped(bytes) + "'";
        default:
            // A plain text of bytes: the runner sends a code page 874 text holding what tis620
            // lacks as those characters, so such a file gives it as _binary.
            return (file == 2 ? "_binary '" : "'") + escaped(bytes) + "'";
        }
    }

    // Bytes inside a text under the mode in force.
    QByteArray escaped(const QByteArray& bytes) {
        QByteArray out;
        for (const char c : bytes) {
            // A quote is always doubled, since both modes accept "''".
            if (c == '\'')
                out += "''";
            else if (c == '\\')
                out += nbe ? "\\" : "\\\\";
            else if (c == '\0')
                out += nbe ? QByteArray("0") : QByteArray("\\0"); // the client takes no NUL byte
            else
                out += c;
        }
        return out;
    }

    // The mode changed where the text does not tell it: dynamic SQL, an expression.
    void mode() {
        const bool off = r.chance(50);
        // Half the draws turn NO_BACKSLASH_ESCAPES on, half leave it out; the mode names hold no
        // quote or backslash.
        const QByteArray mode =
            off ? r.pick({"NO_BACKSLASH_ESCAPES", "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"})
                : r.pick({"", "STRICT_TRANS_TABLES"});
        switch (r.below(3)) {
        case 0:
            // The inner statement's quotes are doubled inside the outer quoted text.
            statement("EXECUTE IMMEDIATE 'SET sql_mode = ''" + mode + "'''");
            break;
        case 1:
            statement("SET @gm = '" + mode + "'");
            statement("PREPARE sm FROM CONCAT('SET sql_mode = ''', @gm, '''')");
            statement("EXECUTE sm");
            break;
        default:
            // Appends the mode to the current sql_mode, or removes its name from it.
            statement(off ? QByteArray("SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')")
                          : QByteArray("SET sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '')"));
            break;
        }
        // Later literal(), outer() and escaped() calls follow this flag.
        nbe = off;
    }

    Rng r;
    // Each statement() appends to it; run() returns it as the script.
    QByteArray text;
    int file = 0; // 0 UTF-8 naming utf8mb4, 1 code page 874 naming tis620, 2 code page 874 naming none
    bool nbe = false;
    int key = 0;
};

} // namespace

GeneratedScript generateMariaDbBytesScript(std::uint64_t seed) {
    // A fresh generator per call, so equal seeds give equal scripts.
    return BytesGen(seed).run();
}

QByteArray generateMariaDbScript(std::uint64_t seed) {
    return MariaGen(seed).run();
}

QByteArray generateSqliteScript(std::uint64_t seed) {
    return SqliteGen(seed).run();
}

// True exactly for the scripts that got a failing transaction: only MariaGen::failingTransaction
// and SqliteGen::failingTransaction write that table name, and BytesGen never does.
bool GeneratedScriptFails(const QByteArray& script) {
    return script.contains("g_no_such_table");
}

} // namespace zvtest
