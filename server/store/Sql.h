#pragma once
// The small SQL surface the stores are written against, so one set of statements serves
// SQLite and PostgreSQL. Statements use `?` placeholders, bound in order from the arguments.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quizserver {

// A statement argument: null, an integer or a text borrowed for the call.
class SqlValue {
public:
    enum class Kind { Null, Integer, Text };
    SqlValue() = default;
    SqlValue(std::int64_t v) : kind_(Kind::Integer), integer_(v) {}
    SqlValue(int v) : SqlValue(static_cast<std::int64_t>(v)) {}
    SqlValue(long long v) : SqlValue(static_cast<std::int64_t>(v)) {}
    SqlValue(bool v) : SqlValue(static_cast<std::int64_t>(v ? 1 : 0)) {}
    SqlValue(std::string_view v) : kind_(Kind::Text), text_(v) {}
    SqlValue(const std::string& v) : SqlValue(std::string_view(v)) {}
    SqlValue(const char* v) : SqlValue(std::string_view(v)) {}
    SqlValue(const std::optional<std::string>& v) {
        if (v) *this = SqlValue(std::string_view(*v));
    }
    SqlValue(const std::optional<std::int64_t>& v) {
        if (v) *this = SqlValue(*v);
    }

    Kind kind() const { return kind_; }
    std::int64_t integer() const { return integer_; }
    std::string_view text() const { return text_; }

private:
    Kind kind_ = Kind::Null;
    std::int64_t integer_ = 0;
    std::string_view text_;
};

// The current row of a result.
class SqlRow {
public:
    virtual ~SqlRow() = default;
    virtual std::int64_t int64(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual bool isNull(int column) const = 0;

    int int32(int column) const { return static_cast<int>(int64(column)); }
    bool boolean(int column) const { return int64(column) != 0; }
    std::optional<std::string> optText(int column) const {
        if (isNull(column)) return std::nullopt;
        return text(column);
    }
    std::optional<std::int64_t> optInt64(int column) const {
        if (isNull(column)) return std::nullopt;
        return int64(column);
    }
};

using SqlRowFn = std::function<void(const SqlRow&)>;

// One read of several sent together (SqlConnection::runReads).
struct SqlRead {
    std::string_view sql;
    std::span<const SqlValue> args;
    SqlRowFn onRow;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // Runs one statement with its arguments, calling `onRow` (when given) for each row.
    // Returns the number of rows the statement changed.
    virtual int run(std::string_view sql, std::span<const SqlValue> args, const SqlRowFn& onRow) = 0;
    // Runs a write whose count nobody reads. Inside a transaction an engine may hold it back
    // and send it with the transaction's next statement (or its COMMIT), saving a round trip:
    // a failure then comes out of that later call, in the same transaction.
    virtual void runLater(std::string_view sql, std::span<const SqlValue> args) { run(sql, args, {}); }
    // Runs reads that do not depend on one another, in order, each with its rows. An engine may
    // send them together (with the writes held back before them): one round trip for them all.
    virtual void runReads(std::span<const SqlRead> reads) {
        for (const auto& r : reads) run(r.sql, r.args, r.onRow);
    }

    template <class... A>
    int exec(std::string_view sql, const A&... a) {
        const SqlValue args[] = {SqlValue(), SqlValue(a)...};
        return run(sql, std::span<const SqlValue>(args + 1, sizeof...(A)), {});
    }
    // runLater with its arguments in line, as exec.
    template <class... A>
    void later(std::string_view sql, const A&... a) {
        const SqlValue args[] = {SqlValue(), SqlValue(a)...};
        runLater(sql, std::span<const SqlValue>(args + 1, sizeof...(A)));
    }
    template <class... A>
    void each(std::string_view sql, const SqlRowFn& onRow, const A&... a) {
        const SqlValue args[] = {SqlValue(), SqlValue(a)...};
        run(sql, std::span<const SqlValue>(args + 1, sizeof...(A)), onRow);
    }
    // The first column of the first row, if any row came (null reads as empty).
    template <class... A>
    std::optional<std::int64_t> integer(std::string_view sql, const A&... a) {
        std::optional<std::int64_t> out;
        each(
            sql,
            [&](const SqlRow& r) {
                if (!out && !r.isNull(0)) out = r.int64(0);
            },
            a...);
        return out;
    }
    template <class... A>
    bool exists(std::string_view sql, const A&... a) {
        bool found = false;
        each(
            sql, [&](const SqlRow&) { found = true; }, a...);
        return found;
    }
    template <class... A>
    int count(std::string_view sql, const A&... a) {
        return static_cast<int>(integer(sql, a...).value_or(0));
    }
    template <class... A>
    std::vector<std::int64_t> ids(std::string_view sql, const A&... a) {
        std::vector<std::int64_t> out;
        each(
            sql, [&](const SqlRow& r) { out.push_back(r.int64(0)); }, a...);
        return out;
    }
};

}  // namespace quizserver
