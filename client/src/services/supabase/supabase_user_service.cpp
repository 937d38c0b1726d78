/*
 * Reads user accounts, partly through the edge function customer-operations and partly straight
 * from the profiles table. The JSON rows become users in one of two ways: allUsers needs the list
 * to convert as a whole, while convertibleUsers goes row by row and tries odd ones a second time.
 * Trouble is reported differently per lookup: a single user comes back as nullopt, some lists
 * rethrow, and the technician list can end empty. Several methods keep a failure in an
 * exception_ptr and deal with it after the handler, since a coroutine may not co_await inside a
 * catch block. The object holds only two references, so its reads need no order among themselves.
 */
#include "services/supabase/supabase_user_service.h"

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"

namespace {

const QString kUserCustomerOperations = QStringLiteral("customer-operations");

QString rowIdOrUnknown(const QJsonValue& row)
{
    // A row that is no object reads as an empty one, so it ends as "unknown" like a row whose id
    // is missing or a number.
    const QJsonValue id = row.toObject().value(QStringLiteral("id"));
    return id.isString() ? id.toString() : QStringLiteral("unknown");
}

} // namespace

// Both arguments are kept as references, so they must outlive this service and any of its calls
// that is still suspended.
SupabaseUserService::SupabaseUserService(BackendClient& client, EdgeFunctionService& edge)
    : m_client(client), m_edge(edge)
{
    logInfo(QStringLiteral("SupabaseUserService initialized - SECURE MODE (Edge Functions only)"));
}

// The parameters are taken by value because a coroutine copies them into its frame. References
// could dangle once the caller's temporaries are gone while the call waits.
QCoro::Task<QJsonObject> SupabaseUserService::callCustomerOperations(QString action, QJsonObject data,
                                                                     QMap<QString, QString> headers)
{
    const QJsonObject request = EdgeReply::body(action, data);
    co_return co_await m_edge.callFunction(kUserCustomerOperations, request, headers);
}

QList<User> SupabaseUserService::allUsers(const QJsonArray& rows)
{
    return RowReading::readAll(rows, &User::fromJson, QStringLiteral("User"));
}

QList<User> SupabaseUserService::convertibleUsers(const QJsonArray& rows, const QString& failurePrefix,
                                                  const QString& failureSuffix, bool logRows) const
{
    // The list can be shorter than rows, since a row that fails both readings is left out. The
    // order of the rest is kept.
    QList<User> users;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        try {
            users.append(User::fromJson(rows.at(i).toObject()));
            // A clean conversion skips the second reading below. Without this the user would be
            // listed twice.
            continue;
        } catch (const std::exception&) {
            // An empty prefix means the caller wants no log from here, and logRows then has no
            // effect either.
            if (!failurePrefix.isEmpty()) {
                // The position counts from zero. With i = 2, the prefix "Error parsing technician
                // profile " and the suffix " from Edge Function: ", a row without an id logs
                // "Error parsing technician profile 2 from Edge Function: unknown".
                logError(failurePrefix + QString::number(i) + failureSuffix + rowIdOrUnknown(rows.at(i)));
                if (logRows)
                    logError(QStringLiteral("Profile data: ") + Json::redactedText(rows.at(i).toObject()));
            }
        }
        // the user is still listed, his odd values read with their defaults
        if (std::optional<User> user = RowReading::read(rows.at(i).toObject(), &User::fromJson, QStringLiteral("User")))
            users.append(*user);
    }
    return users;
}

// One user ---------------------------------------------------------------------

QCoro::Task<std::optional<User>> SupabaseUserService::fetchUser(QString id, QString failureLog)
{
    // Nothing is rethrown from the request below, so callers see nullopt both for a user who is
    // not there and for a failed call. Only the failed call writes failureLog.
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("userId"), id}};
        const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("getUser"), data);
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("user")).isObject())
            co_return User::fromJson(reply.value(QStringLiteral("user")).toObject());
        // A reply without success, or whose user is no object, ends here without a log line.
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(failureLog, failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<User>> SupabaseUserService::getUser(QString id)
{
    co_return co_await fetchUser(id, QStringLiteral("Error fetching user with ID: ") + id);
}

QCoro::Task<std::optional<User>> SupabaseUserService::getProfile(QString id)
{
    co_return co_await fetchUser(id, QStringLiteral("Error getting profile"));
}

QCoro::Task<std::optional<User>> SupabaseUserService::getTechnician(QString id)
{
    std::exception_ptr failure;
    try {
        // getUser has already turned a failed request into nullopt, so the "not found" below also
        // covers a request that failed.
        const std::optional<User> user = co_await getUser(id);
        if (!user) {
            logError(QStringLiteral("User with ID: ") + id + QStringLiteral(" not found"));
            co_return std::nullopt;
        }
        // The role is checked here because getUser returns accounts of any role. Another role
        // gives the same nullopt as a missing user, and only the log tells them apart.
        if (user->role == UserRole::technician)
            co_return user;
        logError(QStringLiteral("User with ID: ") + id + QStringLiteral(" is not a technician. Role: ") +
                 enumTextForm(user->role));
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error fetching technician with ID: ") + id, failure);
    co_return std::nullopt;
}

// Lists ------------------------------------------------------------------------

QCoro::Task<QList<User>> SupabaseUserService::profilesWithRole(UserRole role)
{
    // There is no catch here on purpose of the flow: getUsersByRole, the one caller, decides what
    // a failed table read means.
    QueryBuilder query = m_client.from(QStringLiteral("profiles"));
    query.select().eq(QStringLiteral("role"), toWire(role));
    const QJsonArray rows = co_await query.rows();
    co_return allUsers(rows);
}

QCoro::Task<QList<User>> SupabaseUserService::getUsersByRole(UserRole role)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("role"), toWire(role)}};
        const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("getUsersByRole"), data);
        // A false result is handled as no answer and leads to the table read. An exception takes
        // one of the handlers below.
        if (EdgeReply::succeededElseNoAnswer(reply, QStringLiteral("Unknown error")))
            co_return allUsers(reply.value(QStringLiteral("users")).toArray());
        logError(QStringLiteral("Edge Function gave no answer for getUsersByRole: ") + EdgeReply::errorText(reply));
        // This read is still inside the try, so if it fails with anything but a RefusalError it is
        // tried once more further down.
        co_return co_await profilesWithRole(role);
    } catch (const RefusalError&) {
        // A refusal must reach the caller as it is. Caught by the general handler below, it would
        // lead to a table read that goes round the refusal.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error fetching users with role: ") + enumTextForm(role), failure);
    // The second failure gets its own variable, so the caller receives the error of the table
    // read, while the first one is only logged.
    std::exception_ptr lastFailure;
    try {
        co_return co_await profilesWithRole(role);
    } catch (...) {
        lastFailure = std::current_exception();
    }
    logError(QStringLiteral("All attempts failed for getUsersByRole"), lastFailure);
    std::rethrow_exception(lastFailure);
}

QCoro::Task<QList<User>> SupabaseUserService::getUsersByPhone(QString phone)
{
    // Unlike the search by role there is no other source here, so a failure is logged and passed
    // on. An empty list therefore means that no profile matched.
    std::exception_ptr failure;
    try {
        QueryBuilder query = m_client.from(QStringLiteral("profiles"));
        query.select().eq(QStringLiteral("phone"), phone);
        const QJsonArray rows = co_await query.rows();
        co_return allUsers(rows);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error fetching users with phone: ") + phone, failure);
    std::rethrow_exception(failure);
}

QCoro::Task<QList<User>> SupabaseUserService::getTechnicians()
{
    // 1. the procedure; any failure or an empty answer goes on silently
    try {
        // Four sources are tried in turn, and the first that gives a usable list ends the search.
        const QJsonValue answer = co_await m_client.rpc(QStringLiteral("get_technicians_only"));
        // An empty array goes on to the table as if the procedure had failed, so it is not taken
        // as proof that there are no technicians.
        if (answer.isArray() && !answer.toArray().isEmpty())
            co_return convertibleUsers(answer.toArray(), QStringLiteral("Error parsing RPC technician profile "),
                                       QStringLiteral(": "), false);
    } catch (const std::exception&) {
    }

    // 2. the table, active technicians only
    bool directFailed = false;
    try {
        QueryBuilder query = m_client.from(QStringLiteral("profiles"));
        query.select()
            .eq(QStringLiteral("role"), QStringLiteral("technician"))
            .eq(QStringLiteral("is_active"), true)
            .order(QStringLiteral("name"));
        const QJsonArray rows = co_await query.rows();
        // No rows also means going on to the function, but without the warning, which is kept for
        // a query that threw.
        if (!rows.isEmpty())
            co_return convertibleUsers(rows, QStringLiteral("Error parsing direct technician profile "),
                                       QStringLiteral(": "), true);
    } catch (const std::exception&) {
        directFailed = true;
    }
    if (directFailed)
        logWarning(QStringLiteral("Direct technician query failed, falling back to Edge Function"));

    // 3. the function, else 4. the legacy read
    std::exception_ptr failure;
    try {
        const QJsonObject noData;
        const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("getTechnicianProfiles"), noData);
        // An answer from the function is final even when its list is empty. Only a false result
        // goes on to the legacy read.
        if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful))
            co_return convertibleUsers(reply.value(QStringLiteral("technicians")).toArray(),
                                       QStringLiteral("Error parsing technician profile "),
                                       QStringLiteral(" from Edge Function: "), true);
        logWarning(QStringLiteral("Edge Function gave no answer, using full profile fetch as last resort"));
    } catch (const RefusalError&) {
        // A refusal leaves the method as an exception, whereas other errors of this step are
        // logged and give an empty list.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // After an error the legacy read is not tried. It is reached only when the function gave no
    // answer.
    if (failure) {
        logError(QStringLiteral("Error in optimized getTechnicians"), failure);
        co_return QList<User>();
    }
    co_return co_await legacyTechnicians();
}

QCoro::Task<QList<User>> SupabaseUserService::legacyTechnicians()
{
    // Needed because both sources below deliver profiles of every role.
    const auto technicians = [](const QList<User>& users) {
        QList<User> out;
        for (const User& user : users)
            if (user.role == UserRole::technician)
                out.append(user);
        return out;
    };
    std::exception_ptr failure;
    try {
        const std::optional<BackendSession> session = m_client.auth().currentSession();
        // Without a signed-in user no request is sent, and the result is an empty list rather than
        // an error.
        if (!session || session->user.id.isEmpty()) {
            logWarning(QStringLiteral("No active session or user found"));
            co_return QList<User>();
        }
        QueryBuilder query = m_client.from(QStringLiteral("profiles"));
        query.select().eq(QStringLiteral("is_active"), true).order(QStringLiteral("name"));
        const QJsonArray rows = co_await query.rows();
        if (rows.isEmpty()) {
            logWarning(QStringLiteral("No profiles found, trying Edge Function fallback"));
            std::exception_ptr edgeFailure;
            try {
                const QJsonObject noData;
                const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("getAllProfiles"), noData);
                // When this is false or the call throws, control falls through to the return after
                // this block. As rows is empty there, the result is an empty list.
                if (EdgeReply::succeededWith(reply, QStringLiteral("profiles")))
                    co_return technicians(
                        convertibleUsers(reply.value(QStringLiteral("profiles")).toArray(), {}, {}, false));
            } catch (...) {
                edgeFailure = std::current_exception();
            }
            if (edgeFailure)
                logError(QStringLiteral("Legacy Edge Function failed"), edgeFailure);
        }
        // The empty prefix keeps convertibleUsers from logging rows that do not convert.
        co_return technicians(convertibleUsers(rows, {}, {}, false));
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error in legacy getTechnicians method"), failure);
    co_return QList<User>();
}

QCoro::Task<QList<User>> SupabaseUserService::getActiveBuildingManagers()
{
    std::exception_ptr failure;
    try {
        const QJsonObject noData;
        const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("getActiveBuildingManagers"), noData);
        if (EdgeReply::succeededWith(reply, QStringLiteral("managers")))
            co_return allUsers(reply.value(QStringLiteral("managers")).toArray());
        // Thrown inside the try so that an unsuccessful reply is logged and rethrown below in the
        // same way as a failed call.
        throw AppException(EdgeReply::errorText(reply, QStringLiteral("Failed to get active building managers")));
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error fetching active building managers"), failure);
    std::rethrow_exception(failure);
}

// Existence checks ---------------------------------------------------------------

QCoro::Task<bool> SupabaseUserService::checkIfUserExists(QString email)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("email"), email}};
        const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("checkEmailExists"), data);
        // A reply without a boolean "exists" counts as false. So does a failed call, which means
        // false alone does not prove that the e-mail is free.
        co_return reply.value(QStringLiteral("exists")).toBool(false);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error checking if user exists"), failure);
    co_return false;
}

QCoro::Task<bool> SupabaseUserService::checkProfileExistsByPhone(QString phone)
{
    // An empty phone belongs to nobody. Without this check it would match profiles that store an
    // empty phone.
    if (phone.isEmpty())
        co_return false;
    std::exception_ptr failure;
    try {
        QueryBuilder query = m_client.from(QStringLiteral("profiles"));
        // Only the id is fetched, because the answer depends on whether there is a row and not on
        // what it holds.
        query.select(QStringLiteral("id")).eq(QStringLiteral("phone"), phone);
        const QJsonArray rows = co_await query.rows();
        co_return !rows.isEmpty();
    } catch (...) {
        failure = std::current_exception();
    }
    // when the backend cannot answer, the phone counts as taken
    logError(QStringLiteral("Error checking if profile exists by phone: ") + phone, failure);
    // The opposite choice to checkIfUserExists, which answers false on failure. addUser builds on
    // this and reads the owning row before it reports the phone as taken.
    co_return true;
}
