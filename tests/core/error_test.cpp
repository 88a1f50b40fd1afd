/*
 * Checks the text that errors carry and that a failed transaction leaves nothing behind. An Error
 * serialises as a bare JSON string, and a database error keeps SQLite's text unless an authorizer
 * refused the statement. The databases live in memory, so each test starts with an empty one.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"

TEST(Error, SerialisesAsItsMessageText) {
  EXPECT_EQ(Error::no_company().to_json(), "\"No company is open\"");
  EXPECT_EQ(Error::invalid("").to_json(), "\"\"");
  // Quotes, a backslash and a line break need escaping in JSON, so the text is parsed back and
  // compared.
  std::string tricky = "Say \"hi\"\\ now\nplease";
  EXPECT_EQ(Json::parse(Error::invalid(tricky).to_json()).get<std::string>(), tricky);
}

TEST(Error, AuthorizationDeniedReadsAsTheAccountantCopyText) {
  auto conn = db::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->exec("CREATE TABLE t (x INTEGER CHECK (x > 0) UNIQUE)"));
  // SQLite asks the authorizer while it prepares a statement, so the DELETE is refused even though
  // the table is empty. Everything but deletes passes, which lets the inserts below reach the
  // constraints.
  sqlite3_set_authorizer(
      conn->handle(),
      [](void*, int action, const char*, const char*, const char*, const char*) {
        return action == SQLITE_DELETE ? SQLITE_DENY : SQLITE_OK;
      },
      nullptr);
  auto denied = conn->execute("DELETE FROM t");
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().kind(), Error::Kind::Database);
  EXPECT_EQ(denied.error().message(),
            "This is an accountant's copy, so it only takes journal entries and new accounts, which you send back to "
            "your client. Anything else has to be changed in your client's own books.");

  // Constraint failures keep SQLite's own text.
  ASSERT_TRUE(conn->execute("INSERT INTO t VALUES (1)"));
  EXPECT_EQ(conn->execute("INSERT INTO t VALUES (1)").error().message(), "UNIQUE constraint failed: t.x");
  EXPECT_EQ(conn->execute("INSERT INTO t VALUES (-1)").error().message(), "CHECK constraint failed: x > 0");
  // A query without a row is an error, not a zero.
  EXPECT_EQ(conn->query_int64("SELECT x FROM t WHERE x = 99").error().message(), "Query returned no rows");
}

TEST(Transaction, RollsBackUnlessCommitted) {
  auto conn = db::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn->exec("CREATE TABLE t (x INTEGER)"));
  // The insert succeeds before the error is returned, so there is a row to roll back. An error
  // returned from the callback is enough to undo its work.
  auto failed = db::in_transaction(*conn, [](db::Connection& c) -> Status {
    BEX_TRY(c.execute("INSERT INTO t VALUES (1)"));
    return invalid("stop");
  });
  EXPECT_FALSE(failed);
  // A transaction left open would get in the way of the next one on this connection.
  EXPECT_FALSE(conn->in_transaction());
  EXPECT_EQ(*conn->query_int64("SELECT count(*) FROM t"), 0);
  ASSERT_TRUE(db::in_transaction(*conn, [](db::Connection& c) -> Status {
    BEX_TRY(c.execute("INSERT INTO t VALUES (2)"));
    return {};
  }));
  EXPECT_EQ(*conn->query_int64("SELECT count(*) FROM t"), 1);
}
