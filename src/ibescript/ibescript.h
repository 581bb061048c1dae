#pragma once
/* The Firebird script library's binary interface, as a program that loads it sees it:
 * the four kinds of callback through which it reports and the types of its four
 * exported functions "Connect", "Disconnect", "ExecScriptFile" and "ExecScriptText".
 * Texts are zero-terminated bytes in the ANSI code page; a null text counts as empty.
 * Every callback is called before the call that caused it returns, on the caller's
 * thread. */

#ifdef __cplusplus
extern "C" {
#endif

/* A connection that could not be opened: the reason. */
typedef int (*IbeConnectErrorCallback)(const char* message);
/* A statement that failed: the statement (credentials masked) and the reason. */
typedef int (*IbeErrorCallback)(const char* text, const char* error);
/* A statement about to run: the statement (credentials masked) and what is done. */
typedef int (*IbeProgressCallback)(const char* text, const char* status);
/* The end of a script: a summary and 1 when every statement succeeded, else 0. */
typedef int (*IbeDoneCallback)(const char* text, int code);

/* "Connect": opens the process's one script connection from a text of "key=value;"
 * pairs: db_name, user_name, password, sql_role_name, sql_dialect (3 only), clientlib.
 * A value may be enclosed in single quotes, a quote inside doubled. Returns 1 when
 * connected, else 0 after reporting through the callback. */
typedef int (*IbeConnectFunction)(const char* parameters, IbeConnectErrorCallback onError);
/* "Disconnect": closes the script connection; harmless without one. Returns 1. */
typedef int (*IbeDisconnectFunction)(void);
/* "ExecScriptFile" (a path) and "ExecScriptText" (the script itself): runs a script of
 * SQL statements ended by the current terminator (";", changed by SET TERM) on the
 * script connection, and "execute ibeblock" blocks. The first failing statement ends
 * the script. Returns the done callback's code. */
typedef int (*IbeExecFunction)(const char* script, IbeErrorCallback onError, IbeProgressCallback onProgress,
                               IbeDoneCallback onDone);

#ifdef __cplusplus
}
#endif
