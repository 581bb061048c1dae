#pragma once
// The statements of the connections module, line for line.
namespace konekcije_sql {

inline constexpr const char* kVreme =
    "select current_timestamp, (select first 1 pib from tblhost) as pib\r\n"
    "from RDB$DATABASE";

inline constexpr const char* kTransakcije =
    "select D.MON$NEXT_TRANSACTION - D.MON$OLDEST_ACTIVE as RAZLIKA,\r\n"
    "       D.MON$NEXT_TRANSACTION - D.MON$OLDEST_TRANSACTION as RAZLIKA1,\r\n"
    "       D.MON$OLDEST_ACTIVE,\r\n"
    "       D.MON$OLDEST_TRANSACTION,\r\n"
    "       D.MON$NEXT_TRANSACTION,\r\n"
    "       T.MON$ATTACHMENT_ID,\r\n"
    "       A.MON$ATTACHMENT_NAME,\r\n"
    "       A.MON$REMOTE_ADDRESS,\r\n"
    "       A.MON$TIMESTAMP,\r\n"
    "       A.MON$REMOTE_PROCESS,\r\n"
    "  --     A.MON$REMOTE_HOST,\r\n"
    "       D.MON$PAGE_SIZE * D.MON$PAGES/1024/1024 as DATABASE_SIZE,\r\n"
    "       (select count(*) from MON$ATTACHMENTS) as NUM_ATTACHMENTS\r\n"
    "from MON$DATABASE D\r\n"
    "left join MON$TRANSACTIONS T on D.MON$OLDEST_ACTIVE = T.MON$TRANSACTION_ID\r\n"
    "left join MON$ATTACHMENTS A on T.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID";

inline constexpr const char* kIzbrojAttachmente =
    "SELECT COUNT(*) FROM MON$ATTACHMENTS \r\n"
    "WHERE UPPER(MON$REMOTE_PROCESS) = UPPER(:prog)";

// The last line spares the attachments that connections of this program hold open:
// their ids, each between commas, in the bound text :zasticeni.
inline constexpr const char* kObrisiAttachment =
    "DELETE FROM MON$ATTACHMENTS \r\n"
    "WHERE UPPER(MON$REMOTE_PROCESS) = UPPER(:prog) \r\n"
    "AND MON$STATE = 0\r\n"
    "AND POSITION(',' || MON$ATTACHMENT_ID || ',' IN CAST(:zasticeni AS VARCHAR(32000))) = 0";

}  // namespace konekcije_sql
