/*
 * Keeps one statement hook in a function-local static, made on first use; SetScriptStatementHook
 * swaps it and returns the old one, and ScriptStatementToRun passes each statement through it when
 * it is not empty.
 */
#include "maintenance/setup/ScriptHook.h"

namespace {

TScriptStatementHook& installed() {
    static TScriptStatementHook hook;
    return hook;
}

} // namespace

TScriptStatementHook SetScriptStatementHook(TScriptStatementHook hook) {
    TScriptStatementHook old = std::move(installed());
    installed() = std::move(hook);
    return old;
}

QString ScriptStatementToRun(zv::TSQLConnection& conn, const QString& text, const TScriptRules& rules) {
    const TScriptStatementHook& hook = installed();
    return hook ? hook(conn, text, rules) : text;
}
