/*
 * Creates and changes accounts, and records which technician looks after a building. That link is
 * held twice, as building_ids on the technician's profile and as the primary technician on the
 * building, so assigning and removing write both sides. Account writes go first to the edge
 * function customer-operations; only a result without an answer leads to the longer path, while a
 * refusal ends the call. Lists of buildings are written back whole, so each must be read
 * successfully before it is changed. Failures are logged and rethrown, except in the bulk
 * transfer, which reports them in its result object.
 */
#include "services/supabase/supabase_user_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

#include <QUuid>

namespace {

const QString kUserBuildingOperations = QStringLiteral("building-operations");

// Writes of this service stamp times as the current local time without a zone.
QString localNowText()
{
    return DateTimeUtils::toIso(FirmTime::now());
}

// Turns empty text into JSON null, so that an optional column holds no value instead of an empty
// string.
QJsonValue textOrNone(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Builds the data for createUser, which addUser may send twice. Activity and buildings are not
// part of it; they reach the backend only with the profile that the last path of addUser writes.
QJsonObject accountData(const User& user, const QString& password)
{
    return QJsonObject{{QStringLiteral("email"), user.email},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("name"), user.name},
                       {QStringLiteral("role"), toWire(user.role)},
                       {QStringLiteral("phone"), user.phone},
                       {QStringLiteral("identityNumber"), user.identityNumber},
                       {QStringLiteral("certificateNumber"), user.certificateNumber}};
}

// An account that already exists: the fallback of account creation never
// changes its password, role or activity, it says so.
class ExistingAccountError : public AppException {
public:
    using AppException::AppException;
};

// Where the backend put the first password of the account it made.
NewAccount newAccountOf(const QJsonObject& reply)
{
    // Missing fields are harmless: no flag reads as false and no phone as empty text. The password
    // is set only when the reply holds a string, so otherwise the field keeps its initial value.
    NewAccount account;
    account.initialPasswordSent = reply.value(QStringLiteral("initialPasswordSent")).toBool(false);
    account.initialPasswordPhone = reply.value(QStringLiteral("initialPasswordPhone")).toString();
    if (const QJsonValue password = reply.value(QStringLiteral("initialPassword")); password.isString())
        account.initialPassword = password.toString();
    return account;
}

} // namespace

QString SupabaseUserService::initialPassword(const User& user)
{
    // Never the identity number, the phone or a shared setting: anyone who
    // knows them could sign in. Without a password of his own the backend
    // gives the account a random one, by SMS or, where none can go out, to
    // the creating manager once; it is changed at the first sign-in.
    return user.password;
}

// Account creation ---------------------------------------------------------------

QCoro::Task<NewAccount> SupabaseUserService::addUser(User user)
{
    // May be empty. The empty text is still sent as "password", and the request is otherwise the
    // same.
    const QString password = initialPassword(user);
    if (password.isEmpty())
        logInfo(QStringLiteral("Creating user without a password: the backend makes a random one"));
    QJsonObject data = accountData(user, password);
    // the record's own id, made once on the device: sent again, the opening
    // finds the account the first one made
    const bool keyed = !QUuid::fromString(user.id).isNull();
    // An id that does not parse as a UUID, such as an empty one, gives a null QUuid and so no key.
    // In that case step 2 has to look for an existing account itself.
    if (keyed)
        data.insert(QStringLiteral("requestKey"), user.id);

    // 1. the function; a refusal is final, only no answer goes the other ways
    const QJsonObject first = co_await callCustomerOperations(QStringLiteral("createUser"), data);
    // On success the method ends here, and the separate profile write of the last path is not
    // made.
    if (!EdgeReply::hasError(first)) {
        logInfo(QStringLiteral("Successfully created user: ") + user.name + QStringLiteral(" via Edge Function"));
        co_return newAccountOf(first);
    }
    const QString firstFailure = EdgeReply::errorText(first);
    logError(QStringLiteral("Error from Edge Function: ") + firstFailure);
    // An answer that carries an error ends the call here. Going on after it would try again what
    // the backend has just turned down.
    if (!EdgeFunctionService::isNoAnswerResult(first))
        EdgeFunctionService::throwRefusal(first, firstFailure);
    logWarning(QStringLiteral("Edge Function failed, falling back to direct implementation: ") + firstFailure);
    // 2. an account that already holds the e-mail or the phone is left as it
    // is; with its key the opening itself tells its own account from another's
    std::exception_ptr lookupFailure;
    // The lookup matters only without a key, because then a second createUser could not be matched
    // to the first.
    if (!keyed) {
        // Called outside the try since it handles its own failures. Its true can also mean that
        // the check could not be made, so it is not yet a reason to stop.
        const bool phoneTaken = co_await checkProfileExistsByPhone(user.phone);
        try {
            const QJsonObject emailData{{QStringLiteral("email"), user.email}};
            const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("getUsersByEmail"), emailData);
            const QJsonValue users = reply.value(QStringLiteral("users"));
            // Something other than a list says nothing about the e-mail. The exception lands in
            // lookupFailure, and creation goes on with a warning.
            if (!users.isArray())
                throw AppException(QStringLiteral("getUsersByEmail answered no list"));
            // The e-mail is judged before the phone, so an account that holds both is reported by
            // its e-mail.
            if (!users.toArray().isEmpty())
                throw ExistingAccountError(QStringLiteral("A user account with this e-mail already exists: ") +
                                           user.email);
            // The owning row is read before the error is thrown. If that read fails, the general
            // handler below takes over and the phone does not block the new account.
            if (phoneTaken) {
                QueryBuilder query = m_client.from(QStringLiteral("profiles"));
                query.select().eq(QStringLiteral("phone"), user.phone);
                const User existing = User::fromJson(co_await query.single());
                logError(QStringLiteral("Phone ") + user.phone + QStringLiteral(" already belongs to account ") +
                         existing.id);
                throw ExistingAccountError(QStringLiteral("A user account with this phone number already exists: ") +
                                           user.phone);
            }
        } catch (const ExistingAccountError& e) {
            // This handler must stand before the general one. Otherwise an account found to exist
            // would count as a failed lookup, and creation would continue.
            logError(QStringLiteral("Error creating user: ") + user.name, e);
            throw;
        } catch (...) {
            // A lookup that could not be made does not stop the creation. It is only kept for the
            // warning below.
            lookupFailure = std::current_exception();
        }
    }
    if (lookupFailure)
        logWarning(QStringLiteral("Existing account check failed, creating the account: ") +
                   Logger::errorText(lookupFailure));

    // 3. the last path: the account, then its profile
    std::exception_ptr failure;
    try {
        // The same data as the first time, including the requestKey if there is one, so that the
        // repeat can be recognised as the same opening.
        const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("createUser"), data);
        // no answer again: the account may stand, and the failure keeps saying why
        if (EdgeFunctionService::isNoAnswerResult(reply))
            throw AppException(EdgeReply::errorText(reply));
        const QJsonValue id = reply.value(QStringLiteral("id"));
        // The id becomes the key of the profile written next, so without one there is nothing to
        // attach the profile to.
        if (!id.isString() || id.toString().isEmpty())
            throw AppException(QStringLiteral("Failed to create auth user"));
        // The keys here are in the snake_case form of the profile fields, unlike the camelCase of
        // accountData. Phone, identity number and certificate number go as null when empty, and an
        // empty list of buildings goes as an empty array.
        QJsonObject profile{{QStringLiteral("id"), id},
                            {QStringLiteral("email"), user.email},
                            {QStringLiteral("name"), user.name},
                            {QStringLiteral("phone"), textOrNone(user.phone)},
                            {QStringLiteral("role"), toWire(user.role)},
                            {QStringLiteral("is_active"), user.isActive},
                            {QStringLiteral("updated_at"), localNowText()},
                            {QStringLiteral("identity_number"), textOrNone(user.identityNumber)},
                            {QStringLiteral("certificate_number"), textOrNone(user.certificateNumber)},
                            {QStringLiteral("building_ids"), QJsonArray::fromStringList(user.buildingIds)}};
        // Other roles get no title key at all, rather than an empty one.
        if (user.role == UserRole::technician)
            profile.insert(QStringLiteral("title"), QStringLiteral("Tekniker"));
        co_await callCustomerOperations(QStringLiteral("upsertProfile"), profile);
        logInfo(QStringLiteral("Successfully created user and profile: ") + user.name + QStringLiteral(" with ID: ") +
                id.toString());
        // Built from the reply to createUser, because that is the one that tells where the first
        // password went.
        co_return newAccountOf(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error creating user: ") + user.name, failure);
    // The caller gets the original exception, with its type unchanged. The log line before it only
    // adds whose creation failed.
    std::rethrow_exception(failure);
}

// Account change -----------------------------------------------------------------

QCoro::Task<void> SupabaseUserService::updateUser(User user)
{
    // The whole record is sent, not just what changed, so the caller must pass a complete user. An
    // empty field goes out as empty text.
    const QJsonObject data{{QStringLiteral("id"), user.id},
                           {QStringLiteral("email"), user.email},
                           {QStringLiteral("name"), user.name},
                           {QStringLiteral("role"), toWire(user.role)},
                           {QStringLiteral("phone"), user.phone},
                           {QStringLiteral("isActive"), user.isActive},
                           {QStringLiteral("identityNumber"), user.identityNumber},
                           {QStringLiteral("certificateNumber"), user.certificateNumber}};
    const QMap<QString, QString> headers{{QStringLiteral("X-User-Role"), QStringLiteral("technician")}};
    const QString prefix = QStringLiteral("Failed to update user: ");
    const QJsonObject first = co_await callCustomerOperations(QStringLiteral("updateUser"), data, headers);
    // Both tests are needed: a reply can carry no error and still be a refusal, which must not be
    // logged as a saved change.
    if (!EdgeReply::hasError(first) && !EdgeReply::refused(first)) {
        logInfo(QStringLiteral("Successfully updated user: ") + user.name + QStringLiteral(" via Edge Function"));
        co_return;
    }
    // The second argument supplies a text for the case that the reply names no error of its own.
    const QString firstFailure = EdgeReply::errorText(first, EdgeReply::kUnsuccessful);
    logError(QStringLiteral("Error from Edge Function: ") + firstFailure);
    // a refusal is final: the other steps would write what it refused
    if (!EdgeFunctionService::isNoAnswerResult(first)) {
        logError(QStringLiteral("Error updating user: ") + user.name);
        EdgeReply::throwWrappedFailure(first, prefix);
    }

    logWarning(QStringLiteral("Edge Function failed, falling back to direct implementation: ") + firstFailure);
    std::exception_ptr failure;
    try {
        // The second attempt sends the same data, this time without extra headers. The profile is
        // touched only once this attempt has gone through.
        const QJsonObject retried = co_await callCustomerOperations(QStringLiteral("updateUser"), data);
        // a refused change is not reported as saved, nor completed on the profile
        if (EdgeReply::hasError(retried) || EdgeReply::refused(retried))
            EdgeReply::throwWrappedFailure(retried, prefix);
        // the profile of the user being changed, never the caller's own
        const QJsonObject profile{{QStringLiteral("id"), user.id},
                                  {QStringLiteral("email"), user.email},
                                  {QStringLiteral("phone"), user.phone},
                                  {QStringLiteral("certificate_number"), user.certificateNumber},
                                  {QStringLiteral("updated_at"), localNowText()}};
        // Completes the fields that are also kept on the profile. Name, role and activity are not
        // among them and travel only with updateUser.
        co_await callCustomerOperations(QStringLiteral("updateProfile"), profile);
        logInfo(QStringLiteral("Successfully updated user: ") + user.name);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error updating user: ") + user.name, failure);
    // Covers the refusal thrown above as well as a failed request, so neither can look like a
    // saved change to the caller.
    std::rethrow_exception(failure);
}

// Buildings of a technician ----------------------------------------------------------

QCoro::Task<QStringList> SupabaseUserService::currentBuildingIds(QString technicianId)
{
    // Asks for the raw reply instead of using getUser of this class, which answers nullopt for a
    // failed call and for a missing user alike and would lose the error text.
    const QJsonObject data{{QStringLiteral("id"), technicianId}};
    const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("getUser"), data);
    // Must throw rather than return an empty list. Callers write the changed list back whole, so a
    // failed read taken as empty would wipe the technician's other buildings.
    if (!(EdgeReply::succeeded(reply) && reply.value(QStringLiteral("user")).isObject()))
        throw AppException(EdgeReply::errorText(reply, QStringLiteral("no user in the reply")));
    // A user without building_ids, or with null there, gives an empty list. That is a valid answer
    // and not a failure.
    const QJsonValue ids = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("building_ids"));
    QStringList list;
    for (const QJsonValue& id : ids.toArray())
        list.append(id.toString());
    co_return list;
}

QCoro::Task<void> SupabaseUserService::assignToBuildingAsPrimary(QString technicianId, QString buildingId)
{
    std::exception_ptr failure;
    try {
        // Checked before anything is written, so an unknown user or one with another role leaves
        // both sides as they were.
        const std::optional<User> technician = co_await getUser(technicianId);
        if (!technician)
            throw AppException(QStringLiteral("User not found: ") + technicianId);
        if (technician->role != UserRole::technician) {
            logError(QStringLiteral("Attempt to assign non-technician user as technician to building. User: ") +
                     technician->name + QStringLiteral(" (") + technicianId + QStringLiteral("), Role: ") +
                     toWire(technician->role));
            throw AppException(QStringLiteral("Cannot assign non-technician user as building technician. User role: ") +
                               enumTextForm(technician->role));
        }
        // Built once because it is sent twice: for the previous technician in step 0 and again for
        // the check at the end.
        const QJsonObject detailsRequest = EdgeReply::body(QStringLiteral("getBuildingDetails"),
                                                           QJsonObject{{QStringLiteral("buildingId"), buildingId}});

        // step 0: the building leaves its previous technician's list; failures here are ignored
        try {
            const QJsonObject details = co_await m_edge.callFunction(kUserBuildingOperations, detailsRequest);
            // Each missing level reads as an empty object or an undefined value, so a reply
            // without a building simply fails the isString test below.
            const QJsonValue previous =
                details.value(QStringLiteral("building")).toObject().value(QStringLiteral("primaryTechnicianId"));
            // Step 0 is skipped when there is no previous technician or when it is the same one.
            // Without the last test a repeated assignment would first take the building off the
            // very list it is about to join.
            if (EdgeReply::succeeded(details) && previous.isString() && !previous.toString().isEmpty() &&
                previous.toString() != technicianId) {
                QStringList previousIds = co_await currentBuildingIds(previous.toString());
                // removeOne tells whether the building was on the list, and only then is a write
                // needed. With ids b1 and b2 and building b1, the list sent is just b2.
                if (previousIds.removeOne(buildingId)) {
                    const QJsonObject update{
                        {QStringLiteral("userId"), previous.toString()},
                        {QStringLiteral("profileData"),
                         QJsonObject{{QStringLiteral("building_ids"), QJsonArray::fromStringList(previousIds)},
                                     {QStringLiteral("updated_at"), localNowText()}}}};
                    // Has to come before step 1, because afterwards the building names the new
                    // technician and the previous one can no longer be read from it.
                    co_await callCustomerOperations(QStringLiteral("updateProfileById"), update);
                }
            }
        } catch (const std::exception&) {
        }

        // step 1: the building side
        {
            // The failure is kept so that it can be logged and thrown again with the name of the
            // step in front. An error here ends the method before the new technician's list is
            // touched.
            std::exception_ptr buildingFailure;
            try {
                const QJsonObject assignment{{QStringLiteral("buildingId"), buildingId},
                                             {QStringLiteral("technicianId"), technicianId}};
                const QJsonObject request = EdgeReply::body(QStringLiteral("updateBuildingTechnician"), assignment);
                const QJsonObject reply = co_await m_edge.callFunction(kUserBuildingOperations, request);
                // A call that returns is not yet a success; the reply itself has to say so. Its
                // error then takes the same way as a failed request.
                if (!EdgeReply::succeeded(reply))
                    throw AppException(QStringLiteral("Building update failed: ") +
                                       EdgeReply::errorText(reply, QStringLiteral("Unknown error")));
            } catch (...) {
                buildingFailure = std::current_exception();
            }
            if (buildingFailure) {
                logError(QStringLiteral("FAILED: Building update error: ") + Logger::errorText(buildingFailure));
                throw AppException(QStringLiteral("Failed to update building: ") + Logger::errorText(buildingFailure));
            }
        }

        // step 2: the technician's current list; without it no list is written
        QStringList ids;
        {
            std::exception_ptr listFailure;
            try {
                // Read anew instead of using the technician loaded at the start.
                // currentBuildingIds throws on failure, while the user object could not show that
                // its list was incomplete.
                ids = co_await currentBuildingIds(technicianId);
            } catch (...) {
                listFailure = std::current_exception();
            }
            if (listFailure) {
                logError(QStringLiteral("Failed to get current building_ids: ") + Logger::errorText(listFailure));
                throw AppException(QStringLiteral("Failed to get current building_ids: ") +
                                   Logger::errorText(listFailure));
            }
        }
        // Keeps the id from being listed twice. With b1 and b2 on the list, assigning b2 leaves it
        // as it is, and assigning b3 gives b1, b2, b3.
        if (!ids.contains(buildingId))
            ids.append(buildingId);

        // step 4: the technician side
        {
            std::exception_ptr profileFailure;
            try {
                // The list replaces the stored one, which is why it holds the old ids as well as
                // the new one. It is sent even if unchanged, so repeating an assignment does no
                // more than renew updated_at.
                const QJsonObject update{{QStringLiteral("userId"), technicianId},
                                         {QStringLiteral("profileData"),
                                          QJsonObject{{QStringLiteral("building_ids"), QJsonArray::fromStringList(ids)},
                                                      {QStringLiteral("updated_at"), localNowText()}}}};
                const QJsonObject reply = co_await callCustomerOperations(QStringLiteral("updateProfileById"), update);
                if (!EdgeReply::succeeded(reply))
                    throw AppException(QStringLiteral("Profile update failed: ") +
                                       EdgeReply::errorText(reply, QStringLiteral("Unknown error")));
            } catch (...) {
                profileFailure = std::current_exception();
            }
            // By now the building already names the technician. The error tells the caller that
            // the second half is what failed, and repeating the same assignment runs both halves
            // again.
            if (profileFailure) {
                logError(QStringLiteral("FAILED: Profile update error: ") + Logger::errorText(profileFailure));
                throw AppException(QStringLiteral("Failed to update technician profile: ") +
                                   Logger::errorText(profileFailure));
            }
        }

        // check, for the log only
        try {
            // Both sides are read back from the backend, since comparing with the local values
            // would prove nothing about what was stored.
            const QJsonObject details = co_await m_edge.callFunction(kUserBuildingOperations, detailsRequest);
            const bool buildingOk = details.value(QStringLiteral("building"))
                                        .toObject()
                                        .value(QStringLiteral("primaryTechnicianId"))
                                        .toString() == technicianId;
            const QStringList now = co_await currentBuildingIds(technicianId);
            const bool technicianOk = now.contains(buildingId);
            const auto mark = [](bool ok) { return ok ? QStringLiteral("PASSED") : QStringLiteral("FAILED"); };
            logInfo(QStringLiteral("Building verification: ") + mark(buildingOk));
            logInfo(QStringLiteral("Technician verification: ") + mark(technicianOk));
            // The outcome changes only the log. A mismatch does not throw, because both updates
            // have already been reported as successful.
            if (buildingOk && technicianOk)
                logInfo(QStringLiteral("VERIFICATION PASSED! Assignment should be visible in the app."));
            else
                logError(QStringLiteral("VERIFICATION FAILED! The app may not see the updates correctly."));
        } catch (const std::exception& e) {
            // Swallowed after logging, so that a failed read-back does not turn a finished
            // assignment into an error for the caller.
            logError(QStringLiteral("Error during final verification"), e);
        }
        logInfo(QStringLiteral("Assignment process completed for technician ") + technicianId +
                QStringLiteral(" to building ") + buildingId);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Receives the exceptions of the steps above, which already name their step. This line adds
    // the technician and the building they belong to.
    logError(QStringLiteral("Error assigning technician ") + technicianId + QStringLiteral(" as primary to building ") +
                 buildingId,
             failure);
    std::rethrow_exception(failure);
}

QCoro::Task<void> SupabaseUserService::removeFromBuilding(QString technicianId, QString buildingId)
{
    std::exception_ptr failure;
    try {
        // getTechnician answers nullopt for an unknown user, for one with another role and for a
        // failed request. The three end in the same exception here, and the log lines written
        // before it tell them apart.
        const std::optional<User> technician = co_await getTechnician(technicianId);
        if (!technician)
            throw AppException(QStringLiteral("Technician not found"));
        QStringList ids = technician->buildingIds;
        // A building that is not on the list leaves it unchanged. Both updates are still sent, so
        // a building that names this technician is cleared even if his own list did not mention
        // it.
        ids.removeOne(buildingId);
        // Taken once so that the profile and the building carry the same time.
        const QString now = localNowText();

        QueryBuilder profile = m_client.from(QStringLiteral("profiles"));
        // The id filter limits the update to this one profile. The list is replaced whole, so it
        // must hold the buildings that stay.
        profile
            .update({{QStringLiteral("building_ids"), QJsonArray::fromStringList(ids)},
                     {QStringLiteral("updated_at"), now}})
            .eq(QStringLiteral("id"), technicianId);
        co_await profile.execute();

        QueryBuilder building = m_client.from(QStringLiteral("buildings"));
        // The second filter protects a building that has meanwhile gone to someone else. If its
        // primary technician is t2 and t1 is being removed, no row matches and t2 stays.
        building
            .update({{QStringLiteral("primary_technician_id"), QJsonValue::Null}, {QStringLiteral("updated_at"), now}})
            .eq(QStringLiteral("id"), buildingId)
            .eq(QStringLiteral("primary_technician_id"), technicianId);
        co_await building.execute();
        logInfo(QStringLiteral("Successfully removed technician ") + technicianId + QStringLiteral(" from building ") +
                buildingId);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error removing technician ") + technicianId + QStringLiteral(" from building ") +
                 buildingId,
             failure);
    // The caller must treat an exception as a removal that was not completed, and can call again:
    // taking off an absent id and clearing an already cleared building change nothing but the
    // time.
    std::rethrow_exception(failure);
}

QCoro::Task<QJsonObject> SupabaseUserService::transferTechnicianBuildingsBulk(QStringList buildingIds,
                                                                              QString fromTechnicianId,
                                                                              QString toTechnicianId)
{
    // Both ids go into one arg() call, which fills their places in a single pass. Chained calls
    // would also replace a percent sign and digit that came in with the first id.
    logInfo(QStringLiteral("Transferring %1 buildings from %2 to %3")
                .arg(buildingIds.size())
                .arg(fromTechnicianId, toTechnicianId));
    std::exception_ptr failure;
    try {
        // The checks stand inside the try on purpose of the result: their exceptions are caught
        // below and come back as success false with the text, as for a failed request.
        if (buildingIds.isEmpty())
            throw AppException(QStringLiteral("Building IDs list cannot be empty"));
        // Also true when both ids are empty, so such a call is turned away before any request.
        if (fromTechnicianId == toTechnicianId)
            throw AppException(QStringLiteral("Source and target technicians cannot be the same"));
        const QJsonObject data{{QStringLiteral("buildingIds"), QJsonArray::fromStringList(buildingIds)},
                               {QStringLiteral("fromTechnicianId"), fromTechnicianId},
                               {QStringLiteral("toTechnicianId"), toTechnicianId}};
        const QJsonObject request = EdgeReply::body(QStringLiteral("transferTechnicianBuildingsBulk"), data);
        const QJsonObject reply = co_await m_edge.callFunction(kUserBuildingOperations, request);
        if (EdgeReply::succeeded(reply)) {
            // Goes through QVariant because the counts may be numbers. QJsonValue::toString would
            // give empty text for the number 3, while this gives "3". A missing key gives empty
            // text.
            const auto text = [&reply](const char* key) {
                return reply.value(QLatin1String(key)).toVariant().toString();
            };
            logInfo(QStringLiteral("Successfully transferred ") + text("transferred_count") +
                    QStringLiteral(" buildings"));
            logInfo(text("total_elevators_updated") + QStringLiteral(" elevators updated"));
            logInfo(QStringLiteral("From: ") + text("from_technician_name") + QStringLiteral(" (") +
                    text("from_remaining_buildings") + QStringLiteral(" buildings remaining)"));
            logInfo(QStringLiteral("To: ") + text("to_technician_name") + QStringLiteral(" (") +
                    text("to_total_buildings") + QStringLiteral(" buildings total)"));
            // The result is built from named keys instead of passing the reply on, so callers see
            // a fixed set of fields. A key the reply lacks stays absent, since inserting an
            // undefined value into a QJsonObject adds nothing.
            QJsonObject result{{QStringLiteral("success"), true}};
            for (const char* key : {"transferred_count", "total_elevators_updated", "from_technician_name",
                                    "from_remaining_buildings", "to_technician_name", "to_total_buildings"})
                result.insert(QLatin1String(key), reply.value(QLatin1String(key)));
            co_return result;
        }
        logError(QStringLiteral("Transfer failed: ") + EdgeReply::errorText(reply));
        // An unsuccessful reply is an ordinary result here and not an exception. Callers therefore
        // have to look at "success" before they read the counts.
        co_return QJsonObject{{QStringLiteral("success"), false},
                              {QStringLiteral("error"), EdgeReply::errorText(reply, QStringLiteral("Unknown error"))}};
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error transferring buildings in bulk"), failure);
    // Has the same two keys as the unsuccessful reply above, so callers need only one way to show
    // a failure.
    co_return QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), Logger::errorText(failure)}};
}
