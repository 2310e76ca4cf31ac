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

// A character of a word or a plain name.
bool SqlWordChar(QChar c);
