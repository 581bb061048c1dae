#pragma once
// Reuse of attachments between connections of one process. The Firebird client keeps a
// little memory for good at every attach and detach (about 50 bytes), and the agent's
// loop closes its connections and opens them again at every step, for years. While
// reuse is on, a connection that closes cleanly (no transaction open) sets its
// attachment aside instead of detaching, and a connection that opens with the same
// server, database, account, character set and role takes one back when it still
// answers a ping; only otherwise does it attach anew. A few are set aside per database
// and account, none for longer than a few minutes. Off by default, so that a connection
// that closes really detaches (a test that drops its database counts on that).
namespace db {

// Turning it off detaches every attachment set aside.
void ReuseAttachments(bool on);

}  // namespace db
