#pragma once
// The tokens of one statement as the database reads it under a script's rules: blanks, comments,
// words, quoted texts (with the text they stand for), quoted names and punctuation. The script
// runner and the reader of a statement's targets both read statements through it.

#include "maintenance/setup/ScriptSession.h"

#include <QString>
#include <vector>

struct TSqlToken {
    enum Kind { Space, Comment, Word, Text, Name, Punct };
    Kind kind = Punct;
    qsizetype from = 0;
    qsizetype to = 0;
    QString value; // Text: the text it stands for; Name: the name; otherwise as written
    bool closed = true;
};

std::vector<TSqlToken> SqlTokens(const QString& statement, const TScriptRules& rules);

// The start ("/*!NNNNN", "/*M!NNNNN") or the end ("*/") of a MariaDB comment whose text the server
// reads as statement text. closed is false on a start whose end is not in the statement.
bool SqlExecutableMark(const QString& statement, const TSqlToken& t);

// A character of a word or a plain name.
bool SqlWordChar(QChar c);
