/*
 * Signs users in and out through the backend client's auth object, reads their profiles from an
 * edge function, and creates or changes accounts. The sign-in methods share one path:
 * authenticate, load the profile, then refuse an inactive user. Profiles are cached as raw JSON
 * under the user id, and a SignedIn event fills the same cache in the background. Failures are
 * captured in a catch block and handled after it, where they are logged and turned into text for
 * the screen or rethrown. Because background work can outlast this object, the profile coroutines
 * test a QPointer after a wait before they touch members.
 */
#include "services/supabase/supabase_auth_service.h"

#include "firebase/firebase_messaging_service.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "services/device_token_service.h"
#include "services/edge_function_service.h"
#include "services/core/refusal_error.h"
#include "services/supabase/edge_reply.h"
#include "utils/async_sleep.h"
#include "utils/async_timeout.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/phone_auth_helper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {

// getUser, createUser and resetPasswordWithPhone all go to this one function; the action name
// given to EdgeReply::body tells them apart.
const QString kAuthCustomerOperations = QStringLiteral("customer-operations");
// requestProfile passes this text to the timeout and loginWithPhone searches error messages for
// it, so both must keep using the same constant.
const QString kProfileTimeoutMessage = QStringLiteral("Edge function call timed out");
// before the sentence that names what did not answer
const QString kNotSignedIn = QStringLiteral("Giriş yapılamadı. ");

// An e-mail taken by an account of another role: reported as it is, not as a
// failure to try again later.
class AccountRoleConflict : public AppException {
public:
    using AppException::AppException;
};

// Rethrows the stored exception to get at its std::exception form, since an exception_ptr can't be
// inspected directly. The pointer must hold an exception: rethrowing a null one is undefined
// behaviour. Anything not derived from std::exception gives nullopt.
std::optional<QString> noAnswerSentenceOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return noAnswerSentence(e);
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// The client, edge functions and cache are held by reference, so they must outlive this object.
// Messaging and device tokens are plain pointers that may be null and are not owned.
SupabaseAuthService::SupabaseAuthService(BackendClient& client, EdgeFunctionService& edge, DataCacheService& cache,
                                         FirebaseMessagingService* messaging, DeviceTokenService* deviceTokens,
                                         Options options, QObject* parent)
    : QObject(parent), m_client(client), m_edge(edge), m_cache(cache), m_messaging(messaging),
      m_deviceTokens(deviceTokens), m_options(options)
{
    // With this object as receiver, Qt drops the connection when the service is destroyed, so no
    // later event reaches a dead object.
    connect(&m_client.auth(), &AuthClient::authStateChanged, this, &SupabaseAuthService::handleAuthChange);
}

// Builds the user both for fetchUserProfile and for getCurrentUser. It is static and reads nothing
// but its arguments, so the caller supplies the id and e-mail of the authenticated account.
User SupabaseAuthService::profileToUser(const QJsonObject& profile, const QString& authUserId, const QString& authEmail)
{
    User user;
    user.id = authUserId;
    // The profile's e-mail wins here and the account's is the fallback. The throw below needs both
    // conditions: an empty result and a profile that gave no e-mail.
    user.email = Json::textOr(profile, "email", authEmail);
    if (user.email.isEmpty() && !Json::given(profile, "email"))
        throw AppException(QStringLiteral("The profile and the signed-in account have no e-mail"));
    user.name = Json::textOr(profile, "name", QString());
    user.phone = Json::textOr(profile, "phone", QString());
    // A role that is missing or not text becomes an empty string and so ends as building manager.
    // The comparison is case-sensitive: "technician" matches, "Technician" does not.
    const QJsonValue role = profile.value(QStringLiteral("role"));
    const QString roleText = role.isString() ? role.toString() : QString();
    if (roleText == QLatin1String("technician"))
        user.role = UserRole::technician;
    else if (roleText == QLatin1String("manager"))
        user.role = UserRole::manager;
    else
        user.role = UserRole::buildingManager;
    // A profile without building_ids gives an empty list, not an error.
    user.buildingIds = JsonRead::optionalTextList(profile, "building_ids").value_or(QStringList());
    // A missing flag counts as active, so a profile must say false explicitly before login turns
    // the user away.
    user.isActive = Json::flagOr(profile, "is_active", true);
    user.createdAt = Json::requireIsoDateTime(profile, "created_at");
    user.updatedAt = Json::requireIsoDateTime(profile, "updated_at");
    return user;
}

namespace {
const QString& kDeactivatedAccount = SignInMessages::deactivated;

// The user's words for a refusal of the authentication service that has
// one: a ban, a hold after too many attempts, a wrong current password, a
// proof asked for; none for the others.
std::optional<QString> reasonOf(const AuthException& e)
{
    // The ban is tested before the status, so a banned account gets the deactivation text even if
    // the reply also has status 429.
    if (e.errorCode() == QLatin1String("user_banned"))
        return kDeactivatedAccount;
    // 429 is HTTP's "Too Many Requests". It is matched by status, whatever the error code, and the
    // wait in seconds goes into the message.
    if (e.status() == 429)
        return SignInMessages::throttled(e.retryAfterSeconds());
    if (e.errorCode() == QLatin1String("current_password_mismatch"))
        return SignInMessages::wrongCurrentPassword;
    if (e.errorCode() == QLatin1String("reauthentication_needed"))
        return SignInMessages::proofNeeded;
    return std::nullopt;
}

// A change of the signed-in account refused or unanswered, in Turkish: the
// reason when there is one, else what went wrong after the sentence.
[[noreturn]] void throwChangeFailure(const std::exception_ptr& failure, const QString& head)
{
    // Rethrowing sorts the failure by type. For an AuthException the known reasons come first,
    // then the two password codes, then a server that gave no answer, and last the service's own
    // message. Known reasons stand alone, while the last two follow the head: an unlisted code
    // with message "X" gives "Şifre değiştirilemedi. X" when called from changePassword.
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException& e) {
        if (const std::optional<QString> reason = reasonOf(e))
            throw AppException(*reason);
        if (e.errorCode() == QLatin1String("same_password"))
            throw AppException(QStringLiteral("Yeni şifre mevcut şifrenizden farklı olmalı."));
        if (e.errorCode() == QLatin1String("weak_password"))
            throw AppException(QStringLiteral("Şifre en az 6 karakter olmalı."));
        if (const std::optional<QString> sentence = noAnswerSentence(e))
            throw AppException(head + *sentence);
        throw AppException(head + e.message());
    } catch (const AppException&) {
        // An AppException already has its final wording, so it passes without the head. This
        // handler must stay above the std::exception one, which would add it.
        throw;
    } catch (const std::exception& e) {
        if (const std::optional<QString> sentence = noAnswerSentence(e))
            throw AppException(head + *sentence);
        throw AppException(head + Logger::errorText(e));
    }
}
} // namespace

// Sign-in --------------------------------------------------------------------

OwnedTask<User> SupabaseAuthService::login(QString email, QString password)
{
    // Signs in, loads the profile, refuses an inactive user and then starts messaging, in that
    // order. Any exception on the way is kept here and translated after the try block.
    std::exception_ptr failure;
    try {
        const BackendSession session = co_await m_client.auth().signInWithPassword(email, password);
        // A session without a user id counts as a failed sign-in. The words "Invalid credentials"
        // in the message matter, because loginWithPhone looks for them to report a wrong number or
        // password.
        if (session.user.id.isEmpty()) {
            logError(QStringLiteral("Login failed: No user returned"));
            throw AppException(QStringLiteral("Login failed: Invalid credentials"));
        }
        User user = co_await fetchUserProfile(session.user.id);
        // The session already exists at this point, since the profile can only be read after
        // signing in. It is ended before the refusal so that an inactive user does not stay signed
        // in.
        if (!user.isActive) {
            co_await m_client.auth().signOut();
            throw AppException(kDeactivatedAccount);
        }
        // Push messages are optional: a null service is skipped, and a failed start is caught in
        // its own try and logged, so the user is still signed in.
        if (m_messaging) {
            std::exception_ptr pushFailure;
            try {
                co_await m_messaging->initialize();
            } catch (...) {
                pushFailure = std::current_exception();
            }
            if (pushFailure)
                logError(QStringLiteral("Error initializing Firebase messaging service during login"), pushFailure);
        }
        co_return user;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Login failed"), failure);
    // a server that did not answer is named, not the user's data
    if (const std::optional<QString> sentence = noAnswerSentenceOf(failure))
        throw AppException(kNotSignedIn + *sentence);
    // Only authentication errors are reworded here. Other exceptions, such as the AppException for
    // an inactive user, find no matching handler and leave with their type and text unchanged.
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException& e) {
        const QJsonObject details{{QStringLiteral("message"), e.message()},
                                  {QStringLiteral("statusCode"), e.status()},
                                  {QStringLiteral("error"), e.toString()}};
        logError(QStringLiteral("Auth Exception details"),
                 QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact)));
        // a deactivated account is banned by the backend: the right password
        // learns it, in the words of the deactivation; a hold says how long
        if (const std::optional<QString> reason = reasonOf(e))
            throw AppException(*reason);
        throw AppException(QStringLiteral("Login failed: ") + e.message());
    }
}

// Phone sign-in is the e-mail sign-in under an address derived from the number. What it adds is
// the translation of failures, done in a fixed order: bad format, known reason, no answer, profile
// timeout, wrong credentials, anything else.
OwnedTask<User> SupabaseAuthService::loginWithPhone(QString phone, QString password)
{
    std::exception_ptr failure;
    try {
        co_return co_await login(PhoneAuthHelper::generateAuthEmail(phone), password);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Phone login failed for ") + phone, failure);
    // The format is checked only after a failed attempt, so it explains a failure and does not
    // block one. It comes first and therefore hides any other cause when the number is malformed.
    if (!PhoneAuthHelper::isValidTurkishPhone(phone))
        throw AppException(QStringLiteral("Geçersiz telefon numarası formatı. Lütfen 05xxxxxxxxx formatında girin."));
    // the backend's own wording of a wrong password is "Invalid login credentials"
    const QString text = Logger::errorText(failure);
    // a deactivated or held account is told so, as the e-mail sign-in tells it
    if (SignInMessages::tellsTheReason(text))
        std::rethrow_exception(failure);
    // From here on the cause is recognised by its text, because login and fetchUserProfile may
    // already have wrapped the first exception in an AppException and its type is gone.
    if (const std::optional<QString> sentence = noAnswerSentence(text))
        throw AppException(kNotSignedIn + *sentence);
    // The timeout arrives with a prefix, as in "Failed to fetch user profile: Edge function call
    // timed out", so the text is searched for and not compared whole.
    if (text.contains(kProfileTimeoutMessage))
        throw AppException(kNotSignedIn + NoAnswerText::timedOut);
    // The first wording comes from login when no user id was returned ("Login failed: Invalid
    // credentials"); both lead to the same answer.
    if (text.contains(QLatin1String("Invalid credentials")) ||
        text.contains(QLatin1String("Invalid login credentials")))
        throw AppException(QStringLiteral("Telefon numarası veya şifre hatalı."));
    throw AppException(QStringLiteral("Giriş yapılamadı. Lütfen bilgilerinizi kontrol edin."));
}

// Profile --------------------------------------------------------------------

OwnedTask<QJsonObject> SupabaseAuthService::requestProfile(QString userId)
{
    // A prefetch may outlive the service (a sign-out of a closing program):
    // after each wait nothing of the service is touched once it is gone.
    QPointer<SupabaseAuthService> self(this);
    // Runs at most kProfileFetchAttempts times, which is 2. Attempt 1 fails, 1 >= 2 is false, so
    // it waits and tries again; attempt 2 fails and its exception is rethrown. With the default
    // options the waits add up to about 30 + 5 + 30 = 65 seconds.
    for (int attempt = 1;; ++attempt) {
        // The exception is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the retry has to wait before the next attempt.
        std::exception_ptr failure;
        try {
            const QJsonObject request =
                EdgeReply::body(QStringLiteral("getUser"), QJsonObject{{QStringLiteral("userId"), userId}});
            // The co_await must stay inside the try, or a failed call would leave the loop unseen.
            // A reply that arrives is returned whatever it says, so only exceptions are retried;
            // fetchUserProfile judges the content.
            co_return co_await Async::withTimeout(m_edge.callFunction(kAuthCustomerOperations, request),
                                                  m_options.profileFetchTimeout, kProfileTimeoutMessage);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            std::rethrow_exception(failure);
        logWarning(QStringLiteral("Profile fetch attempt %1 failed: %2").arg(attempt).arg(Logger::errorText(failure)));
        if (attempt >= kProfileFetchAttempts) {
            logError(QStringLiteral("All profile fetch attempts failed after %1 attempts").arg(kProfileFetchAttempts));
            std::rethrow_exception(failure);
        }
        co_await Async::sleep(m_options.profileRetryDelay);
        if (!self)
            std::rethrow_exception(failure);
    }
}

// Looks in the cache first and asks the edge function only on a miss. The id is taken by value so
// that the coroutine keeps its own copy across the waits.
OwnedTask<User> SupabaseAuthService::fetchUserProfile(QString userId)
{
    const QString key = profileCacheKey(userId);
    if (const std::optional<QJsonObject> cached = m_cache.get<QJsonObject>(key)) {
        // A cached profile does not prove that someone is signed in, because the entry can outlive
        // the session. The current account is required here and also supplies the fallback e-mail.
        // Errors in this branch are thrown as they are, without the prefix used for a failed
        // fetch.
        const std::optional<BackendUser> authUser = m_client.auth().currentUser();
        if (!authUser)
            throw AppException(QStringLiteral("No authenticated user found"));
        co_return profileToUser(*cached, userId, authUser->email);
    }

    QPointer<SupabaseAuthService> self(this);
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await requestProfile(userId);
        // requestProfile can return a reply after the service is gone, so this test must come
        // before the cache and the client are used.
        if (!self)
            throw AppException(QStringLiteral("The authentication service was closed"));
        // A success mark alone is not enough: without a user object the reply is treated as a
        // failure and nothing is cached.
        if ((EdgeReply::succeeded(reply) && reply.value(QStringLiteral("user")).isObject())) {
            const QJsonObject profile = reply.value(QStringLiteral("user")).toObject();
            // The raw JSON is stored, not the finished User, so a later hit is converted again
            // with the account e-mail of that moment.
            m_cache.set(key, profile, kProfileCacheLifetime);
            // The account is read after the wait, not before it, since the user may have signed
            // out while the request was running.
            const std::optional<BackendUser> authUser = m_client.auth().currentUser();
            if (!authUser)
                throw AppException(QStringLiteral("No authenticated user found"));
            co_return profileToUser(profile, userId, authUser->email);
        }
        throw AppException(QStringLiteral("Failed to fetch profile via Edge Function: ") +
                           EdgeReply::errorText(reply, QStringLiteral("Unknown error")));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        std::rethrow_exception(failure);
    logError(QStringLiteral("Error fetching user profile"), failure);
    // The wrapper keeps only the text of the cause. Callers that need to know what happened, such
    // as loginWithPhone, must look inside the message.
    throw AppException(QStringLiteral("Failed to fetch user profile: ") + Logger::errorText(failure));
}

// Runs without anyone waiting for it, so a failure is logged and goes no further. The returned
// user is dropped; what remains is the cache entry, which a later fetchUserProfile can use.
OwnedTask<void> SupabaseAuthService::prefetchProfile(QString userId)
{
    QPointer<SupabaseAuthService> self(this);
    // Counted before the first wait, so the fetch shows as pending from the start. While the
    // service lives, success and failure both reach the single decrement below.
    ++m_pendingFetches;
    std::exception_ptr failure;
    try {
        co_await fetchUserProfile(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Once the service is gone, neither the counter nor the signal may be touched.
    if (!self)
        co_return;
    if (failure)
        logError(QStringLiteral("Error fetching user profile"), failure);
    // The counter drops before the signal, so a directly connected slot already sees the new
    // value. With two fetches running it reads 1 after the first and 0 after the second.
    --m_pendingFetches;
    emit profilePrefetchFinished();
}

void SupabaseAuthService::handleAuthChange(AuthChangeEvent event)
{
    if (event == AuthChangeEvent::SignedIn) {
        // The event carries no user, so the id is taken from the client. The fetch is started
        // without waiting, and this handler returns while it runs.
        if (const std::optional<BackendUser> user = m_client.auth().currentUser())
            prefetchProfile(user->id);
    } else if (event == AuthChangeEvent::SignedOut) {
        // the event carries no session, so the signed-out user's entry expires by itself
        m_cache.remove(profileCacheKey(QStringLiteral("unknown")));
    }
}

// Asks the edge function on each call and does not use the profile cache, the retry or the timeout
// of requestProfile. Nobody signed in, a refused reply and an exception all give nullopt; only the
// last two are logged.
OwnedTask<std::optional<User>> SupabaseAuthService::getCurrentUser()
{
    std::exception_ptr failure;
    try {
        const std::optional<BackendUser> authUser = m_client.auth().currentUser();
        if (!authUser)
            co_return std::nullopt;
        const QJsonObject request =
            EdgeReply::body(QStringLiteral("getUser"), QJsonObject{{QStringLiteral("userId"), authUser->id}});
        const QJsonObject reply = co_await m_edge.callFunction(kAuthCustomerOperations, request);
        if ((EdgeReply::succeeded(reply) && reply.value(QStringLiteral("user")).isObject())) {
            User user = profileToUser(reply.value(QStringLiteral("user")).toObject(), authUser->id, authUser->email);
            // The account's e-mail replaces the one in the profile. This differs from
            // fetchUserProfile, where the profile's comes first: with "a" in the profile and "b"
            // in the account, this method returns "b".
            user.email = authUser->email;
            co_return user;
        }
        logError(QStringLiteral("Failed to fetch current user via Edge Function: ") +
                 EdgeReply::errorText(reply, QStringLiteral("Unknown error")));
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting current user"), failure);
    co_return std::nullopt;
}

std::optional<BackendSession> SupabaseAuthService::getCurrentSession()
{
    // An exception from the client is reported as no session, so callers have a single case to
    // handle.
    try {
        return m_client.auth().currentSession();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting current session"), e);
        return std::nullopt;
    }
}

// Deactivates the device token first, while the user is still signed in, and ends the session
// second. Trouble with the token is logged and does not stop the sign-out.
OwnedTask<void> SupabaseAuthService::logout()
{
    std::exception_ptr tokenFailure;
    try {
        std::optional<QString> messagingToken;
        if (m_messaging)
            messagingToken = co_await m_messaging->getToken();
        if (m_deviceTokens) {
            // The token held by the device token service is preferred, and the one from messaging
            // is used only when none is held. With neither, nothing is deactivated.
            if (const std::optional<QString> held = m_deviceTokens->deviceToken())
                co_await m_deviceTokens->deactivateDeviceToken(*held);
            else if (messagingToken)
                co_await m_deviceTokens->deactivateDeviceToken(*messagingToken);
        }
    } catch (...) {
        tokenFailure = std::current_exception();
    }
    if (tokenFailure)
        logError(QStringLiteral("Error deactivating device token during logout"), tokenFailure);

    std::exception_ptr failure;
    try {
        co_await m_client.auth().signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(QStringLiteral("Logout failed"), failure);
        // Unlike a token failure, a failed sign-out is passed on with its type intact, so the
        // caller does not take the user for signed out.
        std::rethrow_exception(failure);
    }
}

// Follows the same steps as login up to the check for an inactive user, but keeps the exception
// type, because the caller decides by it what to do with the stored token.
OwnedTask<User> SupabaseAuthService::loginWithRefreshToken(QString refreshToken)
{
    std::exception_ptr failure;
    try {
        const BackendSession session = co_await m_client.auth().signInWithRefreshToken(refreshToken);
        User user = co_await fetchUserProfile(session.user.id);
        if (!user.isActive) {
            co_await m_client.auth().signOut();
            throw AppException(kDeactivatedAccount);
        }
        co_return user;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Sign-in with the remembered session failed"), failure);
    // the refusal stays an AuthException (its holder drops a dead token), with the reason as its message
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException& e) {
        // Status, code and waiting time are copied and only the message changes: "user_banned"
        // stays the code while the text becomes the deactivation message. An exception thrown in a
        // handler is not caught by the catch (...) beside it, so this one leaves the method.
        if (const std::optional<QString> reason = reasonOf(e))
            throw AuthException(*reason, e.status(), e.errorCode(), e.retryAfterSeconds());
    } catch (...) {
    }
    // Reached by other exception types and by an AuthException without a known reason; both go out
    // unchanged.
    std::rethrow_exception(failure);
}

void SupabaseAuthService::endLocalSession()
{
    // Calls forgetSession instead of signOut and leaves the device token as it is, which makes it
    // different from logout.
    m_client.auth().forgetSession();
}

// Accounts -------------------------------------------------------------------

OwnedTask<std::optional<QString>> SupabaseAuthService::createUser(QString email, QString name, QString password,
                                                                    QString phone, UserRole role)
{
    // Returns the id of the new account, or of an existing one with the same e-mail and role. An
    // empty result means that no id was found, not that the call failed; failures are thrown.
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("email"), email},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("role"), toWire(role)},
                               {QStringLiteral("phone"), phone},
                               {QStringLiteral("identityNumber"), QJsonValue::Null},
                               {QStringLiteral("certificateNumber"), QJsonValue::Null}};
        const QJsonObject request = EdgeReply::body(QStringLiteral("createUser"), data);
        const QMap<QString, QString> headers{{QStringLiteral("X-User-Role"), QStringLiteral("technician")}};
        const QJsonObject reply = co_await m_edge.callFunction(kAuthCustomerOperations, request, headers);
        if (EdgeReply::hasError(reply)) {
            const QString error = EdgeReply::errorText(reply);
            // Either text marks an e-mail that is already taken: the first is PostgreSQL's wording
            // for a broken unique constraint. The code after this block treats the reply as a
            // duplicate, so it relies on throwWrappedFailure not returning.
            if (!error.contains(QLatin1String("duplicate key value")) &&
                !error.contains(QLatin1String("profiles_email_key"))) {
                logError(QStringLiteral("Error from Edge Function: ") + error);
                EdgeReply::throwWrappedFailure(reply, {});
            }
            logInfo(QStringLiteral("User with this email already exists, treating as success: ") + email);
            // The id of the existing account is not taken from the error reply but looked up in
            // the profiles table by e-mail. If the query finds no row, the result is empty.
            QueryBuilder query = m_client.from(QStringLiteral("profiles"));
            query.select(QStringLiteral("id, email, name, role")).eq(QStringLiteral("email"), email).limit(1);
            const QJsonArray rows = co_await query.rows();
            if (rows.isEmpty())
                co_return std::nullopt;
            const QJsonObject existing = rows.first().toObject();
            // binding to an account of another role would hand that account to the caller
            if (existing.value(QStringLiteral("role")).toString() != toWire(role)) {
                logError(QStringLiteral("Existing account of ") + email + QStringLiteral(" has another role: ") +
                         existing.value(QStringLiteral("role")).toString());
                throw AccountRoleConflict(
                    QStringLiteral("This e-mail address belongs to an existing account with another role: ") + email);
            }
            const QString id = existing.value(QStringLiteral("id")).toString();
            logInfo(QStringLiteral("Found existing user: ") + existing.value(QStringLiteral("name")).toString() +
                    QStringLiteral(" (") + id + QStringLiteral(")"));
            co_return id;
        }
        // The code only chooses the log line. A reply without one is logged as a newly created
        // user.
        const QString code = reply.value(QStringLiteral("code")).toString();
        if (code == QLatin1String("existing_user") || code == QLatin1String("profile_created"))
            logInfo(QStringLiteral("Using existing account for: ") + email);
        else if (code.isEmpty() || code == QLatin1String("user_created"))
            logInfo(QStringLiteral("User profile created successfully using Edge Function: ") + email);
        else
            logInfo(QStringLiteral("User created with code: ") + code);
        // The result depends on userId alone: text is returned as the id, and a missing value or
        // one of another kind gives nullopt, whatever the code said.
        const QJsonValue userId = reply.value(QStringLiteral("userId"));
        co_return userId.isString() ? std::optional<QString>(userId.toString()) : std::nullopt;
    } catch (const AccountRoleConflict&) {
        // Must stand before catch (...), which would replace the role conflict with the general
        // sentence below.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    logWarning(QStringLiteral("Edge Function failed, falling back to direct implementation: ") +
               Logger::errorText(failure));
    logError(QStringLiteral("User creation failed completely"));
    const QString sentence = QStringLiteral("Unable to create user account. Please try again later.");
    try {
        std::rethrow_exception(failure);
    } catch (const RefusalError& refusal) {
        // the backend's reason goes to the screen, the sentence stays the log's
        throw WrappedRefusal(sentence, refusal.words());
    } catch (...) {
    }
    throw AppException(sentence);
}

// Gives true for a confirmed reset and false for a reply that has neither an error nor a success
// mark. An error in the reply is thrown with the backend's text.
OwnedTask<bool> SupabaseAuthService::resetPasswordWithPhone(QString phone)
{
    std::exception_ptr failure;
    try {
        const QJsonObject request =
            EdgeReply::body(QStringLiteral("resetPasswordWithPhone"), QJsonObject{{QStringLiteral("phone"), phone}});
        // The empty map only fills the third parameter, so that the fourth can be given.
        const QMap<QString, QString> noHeaders;
        const QJsonObject reply = co_await m_edge.callFunction(kAuthCustomerOperations, request, noHeaders, false);
        if (EdgeReply::hasError(reply)) {
            const QString error = EdgeReply::errorText(reply);
            logError(QStringLiteral("Password reset failed: ") + error);
            throw AppException(error);
        }
        // Only a JSON true counts. A missing key, or the text "true", falls back to false.
        if (reply.value(QStringLiteral("success")).toBool(false)) {
            logInfo(QStringLiteral("Password reset successful for phone: ") + phone);
            co_return true;
        }
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Password reset failed"), failure);
    std::rethrow_exception(failure);
}

OwnedTask<void> SupabaseAuthService::changePassword(QString newPassword, QString currentPassword)
{
    // Checked before anything is sent and outside the try, so this error is logged once and leaves
    // with its own text.
    if (!m_client.auth().currentSession()) {
        logError(QStringLiteral("Password change failed"), QStringLiteral("No user logged in"));
        throw AppException(QStringLiteral("No user logged in"));
    }
    std::exception_ptr failure;
    try {
        UserAttributes change;
        change.password = newPassword;
        // An empty current password means that none was given, so the field is left unset and not
        // sent as empty text.
        if (!currentPassword.isEmpty())
            change.currentPassword = currentPassword;
        co_await m_client.auth().updateUser(change);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Password change failed"), failure);
    // throwChangeFailure does not return, so the coroutine ends here with an exception. A
    // "weak_password" code, for example, gives the fixed sentence on length without this head.
    throwChangeFailure(failure, QStringLiteral("Şifre değiştirilemedi. "));
}

OwnedTask<void> SupabaseAuthService::changePhone(QString newPhone, QString currentPassword)
{
    std::exception_ptr failure;
    try {
        UserAttributes change;
        change.phone = newPhone;
        // Set even when empty, unlike in changePassword, because the current password is a
        // required argument here.
        change.currentPassword = currentPassword;
        co_await m_client.auth().updateUser(change);
        logInfo(QStringLiteral("User phone updated successfully"));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error updating user phone"), failure);
    throwChangeFailure(failure, QStringLiteral("Telefon numarası değiştirilemedi. "));
}

OwnedTask<void> SupabaseAuthService::updateUserEmail(QString newEmail)
{
    std::exception_ptr failure;
    try {
        UserAttributes change;
        change.email = newEmail;
        co_await m_client.auth().updateUser(change);
        logInfo(QStringLiteral("User email updated successfully"));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error updating user email"), failure);
    // The first exception goes out with its type and message; this method does not use the Turkish
    // wording of throwChangeFailure.
    std::rethrow_exception(failure);
}
