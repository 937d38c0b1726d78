#include "auth/sign_in_guard.h"
#include "functions/all_functions.h"
#include "functions/contract_import_actions.h"
#include "functions/customer_codes.h"

#include "auth/password.h"
#include "auth/user_admin.h"
#include "functions/caller_json.h"
#include "functions/function_support.h"
#include "outbox/outbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

namespace backend::functions {

// Accounts and profiles: reads run as the caller, so the row rules of
// profiles decide what each role sees; writes check the caller's role from the
// token and never take the acting user from the body.
namespace accounts {

const QString kManager = QStringLiteral("manager");
const QString kTechnician = QStringLiteral("technician");
const QString kBuildingManager = QStringLiteral("buildingManager");

// The text the program recognises as "this e-mail already has an account".
const QString kEmailTaken = QStringLiteral("duplicate key value violates unique constraint \"profiles_email_key\": "
                                           "an account with this e-mail address already exists");

// Profile columns a write may set, and how json_populate_record reads them.
const QStringList kWritableProfileColumns{"email",
                                          "name",
                                          "phone",
                                          "role",
                                          "building_ids",
                                          "is_active",
                                          "identity_number",
                                          "certificate_number",
                                          "customer_code",
                                          "building_name",
                                          "company_name",
                                          "is_company",
                                          "sms_notification",
                                          "email_notification",
                                          "status",
                                          "title",
                                          "tax_number",
                                          "tax_office"};

// A text of data, empty when absent or null (another kind is refused).
QString textOf(const QJsonObject& data, const char* key)
{
    return optionalText(data, key).value_or(QString());
}

QString requireText(const QJsonObject& data, const char* key)
{
    return requiredText(data, key).trimmed();
}

// A user id from the first of keys that holds one; a text that is no UUID is refused.
QString requireUserId(const QJsonObject& data, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString text = textOf(data, key).trimmed();
        if (text.isEmpty())
            continue;
        if (QUuid::fromString(text).isNull())
            throw FunctionError(QStringLiteral("%1 is not a user id").arg(QLatin1String(key)));
        return text.toLower();
    }
    throw FunctionError(QStringLiteral("%1 is required").arg(QLatin1String(*keys.begin())));
}

QString requireRole(const QJsonObject& data)
{
    const QString role = textOf(data, "role");
    if (role != kManager && role != kTechnician && role != kBuildingManager)
        throw FunctionError(QStringLiteral("Unknown role: %1").arg(role));
    return role;
}

bool isManager(const FunctionCall& call)
{
    return call.identity.isService() || call.identity.appRole == kManager;
}

const char* kProfileJson = "SELECT to_jsonb(p)::text FROM logic.profiles() p WHERE p.id = $1::uuid";

QByteArray profileListSql(const QByteArray& where)
{
    return "SELECT coalesce(jsonb_agg(to_jsonb(p) ORDER BY p.name NULLS LAST), '[]'::jsonb)::text "
           "FROM logic.profiles() p" +
        (where.isEmpty() ? QByteArray() : " WHERE " + where);
}

struct CurrentProfile {
    QString role;
    bool isActive = true;
    QString email;
};

std::optional<CurrentProfile> currentProfile(PgConnection& db, const QString& userId)
{
    const PgResult r = db.exec("SELECT role, is_active, coalesce(email, '') FROM public.profiles WHERE id = $1::uuid",
                               {userId.toUtf8()});
    if (r.rows() == 0)
        return std::nullopt;
    return CurrentProfile{r.text(0, 0), r.value(0, 1) == "t", r.text(0, 2)};
}

// An account never changes its own role or activity, whoever it is.
void refuseOwnRoleOrActivityChange(const FunctionCall& call, const QString& targetId, const CurrentProfile& current,
                                   const QJsonObject& values)
{
    if (call.identity.isService() || targetId != call.identity.userId)
        return;
    const QJsonValue role = values.value("role");
    if (role.isString() && role.toString() != current.role)
        throw FunctionError(QStringLiteral("An account cannot change its own role"));
    const QJsonValue active = values.value("is_active");
    if (!active.isUndefined() && !active.isNull() && active.toVariant().toBool() != current.isActive)
        throw FunctionError(QStringLiteral("An account cannot change its own activity"));
}

// The writable columns among values, with e-mails in their stored form.
QJsonObject writableColumns(const QJsonObject& values)
{
    QJsonObject out;
    for (const QString& column : kWritableProfileColumns) {
        if (!values.contains(column))
            continue;
        QJsonValue value = values.value(column);
        if (column == QLatin1String("email") && value.isString() && !value.toString().trimmed().isEmpty())
            value = UserAdmin::normalisedEmail(value.toString());
        out.insert(column, value);
    }
    return out;
}

// "UPDATE ... SET (a, b) = (SELECT a, b FROM json_populate_record(...))": the
// record does the conversion of every column from its JSON value.
QByteArray profileUpdateSql(const QJsonObject& columns)
{
    QList<QByteArray> names;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        names.append(quoteIdentifier(it.key()));
    names.append("updated_at");
    const QByteArray list = names.join(", ");
    QList<QByteArray> selected = names;
    selected.last() = "now()";
    return "UPDATE public.profiles p SET (" + list + ") = (SELECT " + selected.join(", ") +
        " FROM json_populate_record(NULL::public.profiles, $2::json)) WHERE p.id = $1::uuid RETURNING "
        "to_jsonb(p)::text";
}

QByteArray jsonBytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Keeps the sign-in e-mail of an account with its profile's, inside the
// caller's transaction: logic.move_sign_in_email writes auth.users for the
// caller (a manager, or the user himself); an account that signs in by phone
// keeps its sign-in address and the e-mail changes in the profile only.
void updateSignInEmail(FunctionCall& call, const QString& userId, const QString& email)
{
    try {
        call.db.exec("SELECT logic.move_sign_in_email($1::uuid, $2)", {userId.toUtf8(), email.toUtf8()});
    } catch (const DbError& e) {
        if (e.error().sqlState == "23505")
            throw FunctionError(kEmailTaken, 409);
        throw;
    }
}

// A profile write as the caller: the row rules and the profile guard decide
// whose profile and which fields. Shapes: {userId, profileData}, or the
// fields flat with id; without any id the caller's own profile.
// The values that change the stored row; an empty text over a null is no change.
QJsonObject changedColumns(PgConnection& db, const QString& id, QJsonObject columns)
{
    const QJsonObject stored = QJsonDocument::fromJson(db.exec(kProfileJson, {id.toUtf8()}).scalar()).object();
    for (auto it = columns.begin(); it != columns.end();) {
        const QJsonValue old = stored.value(it.key());
        const bool same = it.value() == old || (old.isNull() && it.value() == QJsonValue(QString()));
        it = same ? columns.erase(it) : std::next(it);
    }
    return columns;
}

QJsonObject updateProfileAsCaller(FunctionCall& call, const QString& targetId, const QJsonObject& values)
{
    if (writableColumns(values).isEmpty())
        throw FunctionError(QStringLiteral("Nothing to update"));
    // a profile that is not there answers as one the caller may not change:
    // the answer tells nobody whether an account he may not see exists
    const std::optional<CurrentProfile> current = currentProfile(call.db, targetId);
    if (!current)
        throw FunctionError(QStringLiteral("Profile not found or not yours to change"), 404);
    // whole-profile writes of the customer screens send fields they do not change
    const QJsonObject columns = changedColumns(call.db, targetId, writableColumns(values));
    refuseOwnRoleOrActivityChange(call, targetId, *current, columns);
    // a save from a form read before the customer's last change writes
    // nothing (the check and the write in one transaction)
    const PgResult written =
        callerRunAtVersion(call, "profiles", targetId, {{profileUpdateSql(columns), {targetId.toUtf8(), jsonBytes(columns)}}})
            .back();
    const QJsonValue row = written.rows() > 0 ? parsedJson(written.value(0, 0)) : QJsonValue();
    if (!row.isObject())
        throw FunctionError(QStringLiteral("Profile not found or not yours to change"), 404);
    return row.toObject();
}

// Actions -------------------------------------------------------------------

QJsonObject getUser(FunctionCall& call)
{
    const QString id = requireUserId(call.data, {"userId", "id"});
    const QJsonValue user = jsonAsCaller(call, kProfileJson, {id.toUtf8()});
    if (!user.isObject())
        throw FunctionError(QStringLiteral("User not found"), 404);
    return success({{"user", user}});
}

QJsonObject getUsersByRole(FunctionCall& call)
{
    const QString role = requireRole(call.data);
    return success({{"users", jsonAsCaller(call, profileListSql("p.role = $1"), {role.toUtf8()})}});
}

QJsonObject getTechnicianProfiles(FunctionCall& call)
{
    return success({{"technicians", jsonAsCaller(call, profileListSql("p.role = 'technician' AND p.is_active"))}});
}

QJsonObject getAllProfiles(FunctionCall& call)
{
    return success({{"profiles", jsonAsCaller(call, profileListSql({}))}});
}

QJsonObject getActiveBuildingManagers(FunctionCall& call)
{
    return success({{"managers", jsonAsCaller(call, profileListSql("p.role = 'buildingManager' AND p.is_active"))}});
}

QJsonObject checkEmailExists(FunctionCall& call)
{
    const QString email = requireText(call.data, "email").toLower();
    const bool exists = call.db
                            .exec("SELECT EXISTS (SELECT 1 FROM auth.users WHERE email = $1) "
                                  "OR EXISTS (SELECT 1 FROM public.profiles WHERE lower(email) = $1)",
                                  {email.toUtf8()})
                            .scalar() == "t";
    return success({{"exists", exists}});
}

QJsonObject getUsersByEmail(FunctionCall& call)
{
    const QString email = requireText(call.data, "email").toLower();
    return success({{"users", jsonAsCaller(call, profileListSql("lower(p.email) = $1"), {email.toUtf8()})}});
}

QString nationalPhone(const QString& typed);

// The lock of one opening's key while it is looked up and made.
class AccountRequestLock {
public:
    AccountRequestLock(PgConnection& db, const QString& key) : m_db(db), m_key(key.toUtf8())
    {
        m_db.exec("SELECT pg_advisory_lock(hashtext('account_request:' || $1))", {m_key});
    }
    ~AccountRequestLock()
    {
        try {
            m_db.exec("SELECT pg_advisory_unlock(hashtext('account_request:' || $1))", {m_key});
        } catch (...) {
        }
    }

private:
    PgConnection& m_db;
    QByteArray m_key;
};

// The account an opening with this key made before, as its answer was: the
// SMS is not sent again; a password that went only into the lost answer is
// replaced by a new one, handed to the manager now, but only while nobody
// has used the first: once its owner has signed in or chosen his own, the
// account is found and its password is his alone.
QJsonObject accountOpenedAgain(FunctionCall& call, const QString& id, bool passwordSent)
{
    QJsonObject reply{{"userId", id}, {"id", id}, {"code", "user_created"}, {"initialPasswordSent", passwordSent}};
    if (passwordSent) {
        reply.insert("initialPasswordPhone",
                     nationalPhone(QString::fromUtf8(
                         call.db.exec("SELECT coalesce(phone, '') FROM public.profiles WHERE id = $1::uuid", {id.toUtf8()})
                             .scalar())));
        return success(reply);
    }
    if (!textOf(call.data, "password").isEmpty() || !isManager(call))
        return success(reply);
    const QString fresh = password::readable(10);
    const PgResult unused = call.db.exec(
        "UPDATE auth.users SET encrypted_password = $2, updated_at = now() WHERE id = $1::uuid "
        "AND last_sign_in_at IS NULL AND coalesce((raw_app_meta_data ->> 'must_change_password')::boolean, false) "
        "RETURNING 1",
        {id.toUtf8(), password::hash(fresh.toUtf8(), call.users.bcryptCost())});
    if (unused.rows() == 1)
        reply.insert("initialPassword", fresh);
    return success(reply);
}

// A new account with its profile. Managers create every role; technicians
// only building managers' accounts (customers). An e-mail that already has an
// account is refused: the existing account is never touched. Without a
// password the account gets a random one, sent only by SMS to its mobile
// number when an SMS can reach it, else handed to the creating manager in
// the reply; its owner is asked for a new one at the first sign-in; a password a
// technician sends is not taken.
QJsonObject createUser(FunctionCall& call)
{
    const QString email = UserAdmin::normalisedEmail(requireText(call.data, "email"));
    const QString role = requireRole(call.data);
    if (!isManager(call) && role != kBuildingManager)
        throw FunctionError(QStringLiteral("Only managers may create %1 accounts").arg(role));
    const QString name = requireText(call.data, "name");
    // the program's key of this opening: sent again, it finds the account the first one made
    const QString requestKey = textOf(call.data, "requestKey");
    if (!requestKey.isEmpty() && QUuid::fromString(requestKey).isNull())
        throw FunctionError(QStringLiteral("requestKey is not an id"));
    std::optional<AccountRequestLock> lock;
    if (!requestKey.isEmpty()) {
        lock.emplace(call.db, requestKey);
        const PgResult before = call.db.exec("SELECT user_id::text, coalesce(created_by::text, ''), password_sent "
                                             "FROM internal.account_requests WHERE request_key = $1::uuid",
                                             {requestKey.toUtf8()});
        if (before.rows() > 0) {
            if (before.text(0, 1) != call.identity.userId)
                throw FunctionError(QStringLiteral("Bu kayıt anahtarı başka bir hesaba ait"), 409);
            return accountOpenedAgain(call, before.text(0, 0), before.value(0, 2) == "t");
        }
    }
    if (call.db.exec("SELECT 1 FROM auth.users WHERE email = $1", {email.toUtf8()}).rows() > 0 ||
        call.db.exec("SELECT 1 FROM public.profiles WHERE lower(email) = $1", {email.toUtf8()}).rows() > 0)
        throw FunctionError(kEmailTaken, 409);

    UserAdmin::NewUser user;
    user.email = email;
    user.password = textOf(call.data, "password");
    user.role = role;
    user.name = name;
    user.phone = textOf(call.data, "phone").trimmed();
    // a customer's account that a technician opens gets a first password
    // nobody chose or learns, whatever he sends: the customer sets his own
    // through the password reset by phone
    if (!isManager(call) && !user.password.isEmpty()) {
        QByteArray secret(24, Qt::Uninitialized);
        QRandomGenerator::system()->generate(secret.begin(), secret.end());
        user.password = QString::fromLatin1(secret.toBase64());
    }
    const bool generated = user.password.isEmpty();
    const QString mobile = nationalPhone(user.phone);
    if (generated) {
        if (!call.users.phoneSignInAddress(user.phone))
            throw FunctionError(QStringLiteral("Şifre verilmeyen bir hesap için geçerli bir cep telefonu gerekli: "
                                               "ilk şifre SMS ile gönderilir."));
        user.password = password::readable(10);
        user.mustChangePassword = true;
    }
    const QString identityNumber = textOf(call.data, "identityNumber").trimmed();
    const QString certificateNumber = textOf(call.data, "certificateNumber").trimmed();
    if (!identityNumber.isEmpty())
        user.profile.insert("identity_number", identityNumber);
    if (!certificateNumber.isEmpty())
        user.profile.insert("certificate_number", certificateNumber);
    QString id;
    try {
        id = call.users.createUser(call.db, user);
    } catch (const ApiError& e) {
        if (e.code() == QLatin1String("email_exists"))
            throw FunctionError(kEmailTaken, 409);
        throw FunctionError(e.message(), e.status() == 401 || e.status() == 403 ? 400 : e.status());
    }
    QJsonObject reply{{"userId", id}, {"id", id}, {"code", "user_created"}, {"initialPasswordSent", false}};
    if (generated && outbox::smsReachesPhones(call.db)) {
        // the first password goes only into the SMS (the outbox); no reply and no log line holds it
        const QString text = QStringLiteral("Qorin Asansör: Hesabınız oluşturuldu. Geçici şifreniz %1. İlk girişte "
                                            "yeni bir şifre belirlemeniz istenecek.")
                                 .arg(user.password);
        outbox::send(call.db, {outbox::Message::Channel::Sms, mobile, {}, text,
                               QJsonObject{{"kind", "initial_password"}, {"user_id", id}}});
        reply.insert("initialPasswordSent", true);
        reply.insert("initialPasswordPhone", mobile);
    } else if (generated && isManager(call)) {
        // No SMS can reach the phone: the manager who opened the account gets
        // the password in this reply alone, to hand it over; it is stored
        // nowhere in the clear and changed at the first sign-in.
        reply.insert("initialPassword", user.password);
    }
    if (!requestKey.isEmpty())
        call.db.exec("INSERT INTO internal.account_requests (request_key, user_id, created_by, password_sent) "
                     "VALUES ($1::uuid, $2::uuid, nullif($3, '')::uuid, $4::boolean)",
                     {requestKey.toUtf8(), id.toUtf8(), call.identity.userId.toUtf8(),
                      reply.value("initialPasswordSent").toBool() ? "true" : "false"});
    return success(reply);
}

// Changes an account and its profile: managers any account, everyone else
// only their own, and nobody their own role or activity. Passwords are not
// set here (their owners change them, or a reset sends a new one).
QJsonObject updateUser(FunctionCall& call)
{
    const QString id = requireUserId(call.data, {"id", "userId"});
    if (!isManager(call) && id != call.identity.userId)
        throw FunctionError(QStringLiteral("Only managers may change other accounts"));
    if (!textOf(call.data, "password").isEmpty())
        throw FunctionError(QStringLiteral("Passwords are not changed by updateUser"));
    const std::optional<CurrentProfile> current = currentProfile(call.db, id);
    if (!current)
        throw FunctionError(QStringLiteral("User not found"), 404);

    QJsonObject values;
    const auto copy = [&](const char* from, const char* to) {
        if (call.data.contains(QLatin1String(from)))
            values.insert(QLatin1String(to), call.data.value(QLatin1String(from)));
    };
    copy("email", "email");
    copy("name", "name");
    copy("role", "role");
    copy("phone", "phone");
    copy("isActive", "is_active");
    copy("identityNumber", "identity_number");
    copy("certificateNumber", "certificate_number");
    if (values.contains("role"))
        requireRole(values);
    if (values.value("email").isString() && values.value("email").toString().trimmed().isEmpty())
        values.remove("email");
    QJsonObject columns = writableColumns(values);
    if (!isManager(call) && columns.contains("role") && columns.value("role").toString() != current->role)
        throw FunctionError(QStringLiteral("Only managers may change a role"));
    refuseOwnRoleOrActivityChange(call, id, *current, columns);
    // A technician's own record: the profile screen sends it whole, but only
    // the phone, the e-mail and the certificate number are his to change.
    if (!call.identity.isService() && call.identity.appRole == QLatin1String("technician")) {
        columns = changedColumns(call.db, id, columns);
        static const QStringList kOwn{"email", "phone", "certificate_number"};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            if (!kOwn.contains(it.key()))
                throw FunctionError(QStringLiteral("A technician changes only his phone, e-mail and certificate number"));
    }
    if (columns.isEmpty())
        return success();

    // as the caller: the profiles' row rules and guards decide as on the table
    CallerTransaction tx(call);
    if (columns.value("email").isString())
        updateSignInEmail(call, id, columns.value("email").toString());
    QJsonValue row;
    try {
        row = parsedJson(call.db.exec(profileUpdateSql(columns), {id.toUtf8(), jsonBytes(columns)}).scalar());
    } catch (const DbError& e) {
        if (e.error().sqlState == "23505")
            throw FunctionError(kEmailTaken, 409);
        throw;
    }
    if (!row.isObject())
        throw FunctionError(QStringLiteral("Profile not found or not yours to change"), 404);
    tx.commit();
    return success({{"user", row}});
}

// Writes a whole profile row for an existing account (managers only).
QJsonObject upsertProfile(FunctionCall& call)
{
    const QString id = requireUserId(call.data, {"id"});
    if (call.db.exec("SELECT 1 FROM auth.users WHERE id = $1::uuid", {id.toUtf8()}).rows() == 0)
        throw FunctionError(QStringLiteral("No account with this id"), 404);
    const QJsonObject columns = writableColumns(call.data);
    if (columns.contains("role"))
        requireRole(columns);
    if (const std::optional<CurrentProfile> current = currentProfile(call.db, id))
        refuseOwnRoleOrActivityChange(call, id, *current, columns);

    QList<QByteArray> names{"id"};
    QList<QByteArray> updates;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names.append(quoteIdentifier(it.key()));
        updates.append(quoteIdentifier(it.key()) + " = EXCLUDED." + quoteIdentifier(it.key()));
    }
    updates.append("updated_at = now()");
    QJsonObject record = columns;
    record.insert("id", id);
    CallerTransaction tx(call);
    if (columns.value("email").isString() && !columns.value("email").toString().isEmpty())
        updateSignInEmail(call, id, columns.value("email").toString());
    QJsonValue row;
    try {
        row = parsedJson(call.db
                             .exec("INSERT INTO public.profiles AS p (" + names.join(", ") + ") SELECT " +
                                       names.join(", ") +
                                       " FROM json_populate_record(NULL::public.profiles, $1::json) "
                                       "ON CONFLICT (id) DO UPDATE SET " +
                                       updates.join(", ") + " RETURNING to_jsonb(p)::text",
                                   {jsonBytes(record)})
                             .scalar());
    } catch (const DbError& e) {
        if (e.error().sqlState == "23505")
            throw FunctionError(kEmailTaken, 409);
        throw;
    }
    tx.commit();
    return success({{"profile", row}});
}

QJsonObject updateProfile(FunctionCall& call)
{
    if (call.data.value("profileData").isObject()) {
        const QString id = requireUserId(call.data, {"userId", "id"});
        return success({{"profile", updateProfileAsCaller(call, id, call.data.value("profileData").toObject())}});
    }
    const bool named = !textOf(call.data, "id").trimmed().isEmpty() || !textOf(call.data, "userId").trimmed().isEmpty();
    const QString id = named ? requireUserId(call.data, {"id", "userId"}) : call.identity.userId;
    if (id.isEmpty())
        throw FunctionError(QStringLiteral("id is required"));
    return success({{"profile", updateProfileAsCaller(call, id, call.data)}});
}

QJsonObject updateProfileById(FunctionCall& call)
{
    const QString id = requireUserId(call.data, {"userId"});
    if (!call.data.value("profileData").isObject())
        throw FunctionError(QStringLiteral("profileData is required"));
    return success({{"profile", updateProfileAsCaller(call, id, call.data.value("profileData").toObject())}});
}

// Password reset ---------------------------------------------------------

constexpr int kResetsPerDay = 2;
const QString kResetAnswer =
    QStringLiteral("Bu numara etkin bir hesaba kayıtlıysa yeni şifreniz SMS ile gönderildi.");

// "05" and nine digits, from what a user may type ("+90 532 ...", "(0532) ...").
QString nationalPhone(const QString& typed)
{
    QString digits = typed;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.size() == 12 && digits.startsWith(QLatin1String("90")))
        digits = QLatin1Char('0') + digits.mid(2);
    else if (digits.size() == 10 && !digits.startsWith(QLatin1Char('0')))
        digits = QLatin1Char('0') + digits;
    return digits;
}

QJsonObject refusal(const QString& message)
{
    return {{"success", false}, {"error", message}};
}

// Asked before sign-in (no user token). The new password goes only into the
// SMS to the phone on file (the outbox); no reply and no log line holds it.
// A malformed number is refused 200 with {success: false, error} so the
// screen shows the text as it stands. Every well-formed number gets the same
// answer, taking about as long, whether an account has it or not (nor does it
// tell a deactivated, a shared or an over-used number), so the reset tells no
// stranger who has an account.
QJsonObject resetPasswordWithPhone(FunctionCall& call)
{
    const QString phone = nationalPhone(textOf(call.data, "phone"));
    static const QRegularExpression mobile(QStringLiteral("^05[0-9]{9}$"));
    if (!mobile.match(phone).hasMatch())
        return refusal(QStringLiteral("Geçersiz telefon numarası. Lütfen 05xxxxxxxxx formatında girin."));
    // asked too often for this number or from this address: every number alike
    if (call.guard) {
        const QString numberKey = QStringLiteral("reset:") + phone;
        const QString addressKey = QStringLiteral("reset:") + SignInGuard::addressKey(call.request.remoteAddress);
        const SignInLimits& limits = call.guard->limits();
        if (call.guard->heldFor({call.guard->perWindow(numberKey, limits.resetsPerNumber),
                                 call.guard->perWindow(addressKey, limits.resetsPerAddress)}) > 0)
            throw ApiError(429, QStringLiteral("over_request_rate_limit"),
                           QStringLiteral("Çok fazla şifre sıfırlama isteği gönderildi. Lütfen bir süre sonra "
                                          "tekrar deneyin."));
        call.guard->count({numberKey, addressKey});
    }
    const QJsonObject answer = success({{"message", kResetAnswer}});
    const QString secret = password::readable(10);
    const QByteArray hash = password::hash(secret.toUtf8(), call.users.bcryptCost());

    const PgResult found =
        call.db.exec("SELECT p.id, p.is_active FROM public.profiles p WHERE internal.national_phone(p.phone) = $1",
                     {phone.toUtf8()});
    if (found.rows() != 1 || found.value(0, 1) != "t")
        return answer;
    const QString userId = found.text(0, 0);

    PgTransaction tx(call.db);
    // one reset of an account at a time, so two at once cannot both pass the count
    call.db.exec("SELECT 1 FROM auth.users WHERE id = $1::uuid FOR UPDATE", {userId.toUtf8()});
    const qint64 recent = call.db
                              .exec("SELECT count(*) FROM internal.password_resets "
                                    "WHERE user_id = $1::uuid AND created_at > now() - interval '24 hours'",
                                    {userId.toUtf8()})
                              .scalar()
                              .toLongLong();
    if (recent >= kResetsPerDay)
        return answer;

    // the current password stays until one of the two is used (the sign-in decides)
    call.db.exec("INSERT INTO internal.password_resets (user_id, password_hash) VALUES ($1::uuid, $2)",
                 {userId.toUtf8(), hash});
    const QString text = QStringLiteral("Qorin Asansör: Yeni şifreniz %1. Giriş yaptıktan sonra şifrenizi "
                                        "değiştirmenizi öneririz.")
                             .arg(secret);
    outbox::send(
        call.db,
        {outbox::Message::Channel::Sms, phone, {}, text, QJsonObject{{"kind", "password_reset"}, {"user_id", userId}}});
    tx.commit();
    return answer;
}

// An action asked without a user token.
Action beforeSignIn(QJsonObject (*handler)(FunctionCall&))
{
    Action action = makeAction(handler);
    action.requiresUser = false;
    return action;
}

void addActions(EdgeFunction& function)
{
    function.action(QStringLiteral("getUser"), makeAction(&getUser));
    function.action(QStringLiteral("getUsersByRole"), makeAction(&getUsersByRole));
    function.action(QStringLiteral("getTechnicianProfiles"), makeAction(&getTechnicianProfiles));
    function.action(QStringLiteral("getAllProfiles"), makeAction(&getAllProfiles));
    function.action(QStringLiteral("getActiveBuildingManagers"), makeAction(&getActiveBuildingManagers, kStaff));
    function.action(QStringLiteral("checkEmailExists"), makeAction(&checkEmailExists, kStaff));
    function.action(QStringLiteral("getUsersByEmail"), makeAction(&getUsersByEmail, kStaff));
    function.action(QStringLiteral("createUser"), makeAction(&createUser, kStaff));
    function.action(QStringLiteral("updateUser"), makeAction(&updateUser));
    function.action(QStringLiteral("upsertProfile"), makeAction(&upsertProfile, kManagers));
    function.action(QStringLiteral("updateProfile"), makeAction(&updateProfile));
    function.action(QStringLiteral("updateProfileById"), makeAction(&updateProfileById));
    function.action(QStringLiteral("resetPasswordWithPhone"), beforeSignIn(&resetPasswordWithPhone));
}

} // namespace accounts

namespace customer_elevators {

// The elevators of a customer's buildings, as far as the caller may see them.
QJsonObject getCustomerElevators(FunctionCall& call)
{
    const QString customerId = requiredUuid(call.data, "customerId");
    return success(
        {{"elevators", jsonAsCaller(call, elevatorListSql("b.manager_id = $1::uuid"), {textParam(customerId)})}});
}

} // namespace customer_elevators

// Customers (building managers' accounts), their histories and the status
// history: reads run as the caller, so the row rules decide what each role
// sees; writes check the caller's role and take the acting user from the token.
namespace customer_records {

QString textOf(const QJsonObject& data, const char* key)
{
    return optionalText(data, key).value_or(QString()).trimmed();
}

bool flagOf(const QJsonObject& data, const char* key, bool fallback)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        refuse(QStringLiteral("%1 must be true or false").arg(QLatin1String(key)));
    return value.toBool();
}

// Customers: each profile row with the buildings they manage. Built as json,
// not jsonb: the firm's list is the same values in a quarter of the time.
QJsonObject customerList(FunctionCall& call, const QByteArray& condition)
{
    replyAsCaller(call, "customers",
                  "SELECT coalesce(json_agg(c ORDER BY c.name, c.id), '[]'::json) FROM (SELECT p.*, "
                  "coalesce((SELECT json_agg(mb ORDER BY mb.name, mb.id) FROM public.buildings mb "
                  "WHERE mb.manager_id = p.id), '[]'::json) AS buildings "
                  "FROM public.profiles p WHERE p.role = 'buildingManager'" +
                      condition + ") c");
    return {};
}

QJsonObject getCustomers(FunctionCall& call)
{
    return customerList(call, {});
}

QJsonObject getActiveCustomers(FunctionCall& call)
{
    return customerList(call, " AND p.is_active AND p.status = 'active'");
}

// The buildings of customer $1 (those he manages and those his profile lists),
// each with its manager, as a JSON list.
const QByteArray kCustomerBuildingsJson =
    "coalesce((SELECT jsonb_agg(to_jsonb(b) || jsonb_build_object('manager', CASE WHEN m.id IS NULL THEN NULL ELSE "
    "jsonb_build_object('id', m.id, 'name', m.name, 'email', m.email, 'phone', m.phone, "
    "'identityNumber', m.identity_number, 'customerCode', m.customer_code) END) ORDER BY b.name, b.id) "
    "FROM public.buildings b LEFT JOIN public.profiles m ON m.id = b.manager_id "
    "WHERE b.manager_id = $1::uuid OR b.id::text IN "
    "(SELECT unnest(cp.building_ids) FROM public.profiles cp WHERE cp.id = $1::uuid)), '[]'::jsonb)";

constexpr int kMostCustomersAtOnce = 2000;

// The buildings of many customers in one answer: {id: [buildings]} under
// buildingsByCustomer, so a list of customers is completed in one request.
QJsonObject getBuildingsOfCustomers(FunctionCall& call)
{
    const QStringList list = requiredUuidList(call.data, "customerIds", QStringLiteral("customer"), kMostCustomersAtOnce);
    QByteArray perCustomer = kCustomerBuildingsJson;
    perCustomer.replace("$1::uuid", "asked.id");
    const QJsonValue byCustomer =
        jsonAsCaller(call,
                     "SELECT coalesce(jsonb_object_agg(asked.id, " + perCustomer + "), '{}'::jsonb)::text "
                     "FROM (SELECT DISTINCT unnest($1::uuid[]) AS id) asked",
                     {"{" + list.join(QLatin1Char(',')).toUtf8() + "}"});
    return success({{"buildingsByCustomer", byCustomer}});
}

// The customer's profile (null when unknown) and buildings, each with its
// manager; with customerIds in place of customerId, the buildings of each.
QJsonObject getCustomerBuildings(FunctionCall& call)
{
    if (call.data.contains(QLatin1String("customerIds")) && !call.data.contains(QLatin1String("customerId")))
        return getBuildingsOfCustomers(call);
    const QString customerId = requiredUuid(call.data, "customerId");
    const QJsonValue profile = jsonAsCaller(
        call, "SELECT to_jsonb(p)::text FROM public.profiles p WHERE p.id = $1::uuid AND p.role = 'buildingManager'",
        {customerId.toUtf8()});
    const QJsonValue buildings =
        jsonAsCaller(call, "SELECT " + kCustomerBuildingsJson + "::text", {customerId.toUtf8()});
    return success({{"profile", profile}, {"buildings", buildings}});
}

// Issues of the elevators in the customer's buildings, newest first.
QJsonObject getCustomerIssueHistory(FunctionCall& call)
{
    const QString customerId = requiredUuid(call.data, "customerId");
    // A building manager reads his own history only.
    if (call.identity.appRole == QLatin1String("buildingManager") && customerId != call.identity.userId)
        refuse(QStringLiteral("Bu müşterinin arıza geçmişine erişim yetkiniz yok"));
    const QJsonValue issues =
        jsonAsCaller(call,
                     "SELECT coalesce(jsonb_agg(to_jsonb(i) || jsonb_build_object("
                     "'building_name', coalesce(nullif(i.building_name, ''), b.name), "
                     "'_elevator_serial_number', e.serial_number, '_elevator_address', coalesce(e.address, b.address), "
                     "'_elevator_district', coalesce(e.district, b.district)) ORDER BY i.reported_at DESC, i.id), "
                     "'[]'::jsonb)::text "
                     "FROM public.issues i JOIN public.elevators e ON e.id = i.elevator_id "
                     "JOIN public.buildings b ON b.id = e.building_id "
                     "WHERE b.manager_id = $1::uuid OR i.building_manager_id = $1::uuid",
                     {customerId.toUtf8()});
    return success({{"issues", issues}});
}

// Maintenances of the elevators in the customer's buildings, newest first.
QJsonObject getCustomerMaintenanceHistory(FunctionCall& call)
{
    const QString customerId = requiredUuid(call.data, "customerId");
    // a building manager reads only his own history; staff read any customer's
    if (!call.identity.isService() && !kStaff.contains(call.identity.appRole) && customerId != call.identity.userId)
        refuse(QStringLiteral("Bu müşterinin bakım geçmişine erişim yetkiniz yok"));
    const QJsonValue maintenances = jsonAsCaller(
        call,
        "SELECT coalesce(jsonb_agg(to_jsonb(mt) || jsonb_build_object("
        "'building_name', coalesce(nullif(mt.building_name, ''), b.name), "
        "'elevator_name', coalesce(nullif(mt.elevator_name, ''), e.custom_label, e.name, e.serial_number)) "
        "ORDER BY mt.date DESC, mt.id), '[]'::jsonb)::text "
        "FROM public.maintenances mt JOIN public.elevators e ON e.id = mt.elevator_id "
        "JOIN public.buildings b ON b.id = e.building_id WHERE b.manager_id = $1::uuid",
        {customerId.toUtf8()});
    return success({{"maintenances", maintenances}});
}

// A new customer account. It gets a random password nobody is told: the
// customer sets one through the password reset by phone.
QJsonObject createOrUpdateCustomer(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString fullName = requiredText(d, "fullName");
    QString email;
    try {
        email = UserAdmin::normalisedEmail(requiredText(d, "email"));
    } catch (const ApiError&) {
        refuse(QStringLiteral("The email address is not valid"));
    }
    // the same create sent again (its answer lost): the customer it made,
    // known by its e-mail and the code the first send was given
    const QString sentCode = textOf(d, "customerCode");
    if (!sentCode.isEmpty()) {
        const PgResult made = call.db.exec("SELECT p.id::text FROM public.profiles p WHERE lower(p.email) = $1 "
                                           "AND p.customer_code = $2 AND p.role = 'buildingManager'",
                                           {email.toUtf8(), sentCode.toUtf8()});
        if (made.rows() > 0)
            return success({{"id", made.text(0, 0)}, {"customerCode", sentCode}, {"existing", true}});
    }
    if (call.db
            .exec("SELECT 1 FROM auth.users WHERE email = $1 UNION ALL "
                  "SELECT 1 FROM public.profiles WHERE lower(email) = $1",
                  {email.toUtf8()})
            .rows() > 0)
        refuse(accounts::kEmailTaken);
    QString code = sentCode;
    if (code.isEmpty())
        code = QString::fromUtf8(call.db.exec("SELECT internal.next_customer_code()").scalar());
    else if (call.db.exec("SELECT 1 FROM public.profiles WHERE customer_code = $1", {code.toUtf8()}).rows() > 0)
        refuse(QStringLiteral("Customer code already exists: %1").arg(code));
    const QString status = textOf(d, "status").isEmpty() ? QStringLiteral("active") : textOf(d, "status");
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        refuse(QStringLiteral("status must be active or inactive"));

    UserAdmin::NewUser user;
    user.email = email;
    user.role = QStringLiteral("buildingManager");
    user.name = fullName;
    user.phone = textOf(d, "phone");
    QByteArray secret(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(secret.begin(), secret.end());
    user.password = QString::fromLatin1(secret.toBase64());
    user.profile =
        QJsonObject{{"identity_number", textOf(d, "identityNumber")},
                    {"customer_code", code},
                    {"building_name", textOf(d, "buildingName")},
                    {"company_name", textOf(d, "companyName")},
                    {"is_company", flagOf(d, "isCompany", false)},
                    {"sms_notification", flagOf(d, "smsNotification", true)},
                    {"email_notification", flagOf(d, "emailNotification", false)},
                    {"status", status},
                    {"is_active", status == QLatin1String("active")},
                    {"title", textOf(d, "title").isEmpty() ? QStringLiteral("Site Yöneticisi") : textOf(d, "title")}};
    QString id;
    try {
        id = call.users.createUser(call.db, user);
    } catch (const ApiError& e) {
        if (e.code() == QLatin1String("email_exists"))
            refuse(accounts::kEmailTaken);
        refuse(e.message());
    }
    return success({{"id", id}, {"customerCode", code}});
}

// Whether a phone number or an identity number already belongs to an
// account, before a new customer is made with it. Phones compare in their
// national form; the markers of a missing number belong to nobody.
QJsonObject uniquenessReply(bool exists, const QString& message)
{
    QJsonObject reply = success({{"exists", exists}});
    if (exists)
        reply.insert("message", message);
    return reply;
}

QJsonObject validatePhoneUniqueness(FunctionCall& call)
{
    const QString phone = requiredText(call.data, "phone");
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    if (digits.isEmpty())
        refuse(QStringLiteral("phone must hold digits"));
    // the profiles' own rule of one person per number (its national form)
    const bool exists = call.db
                            .exec("SELECT 1 FROM public.profiles p WHERE logic.phone_owner_key(p.phone) = "
                                  "coalesce(logic.phone_owner_key($1), $1)",
                                  {digits.toUtf8()})
                            .rows() > 0;
    return uniquenessReply(exists,
                           QStringLiteral("Bu telefon numarası sisteme kayıtlı, yeni müşteri için kullanılamaz"));
}

QJsonObject validateIdentityNumberUniqueness(FunctionCall& call)
{
    const QString number = requiredText(call.data, "identityNumber").trimmed();
    if (number.isEmpty())
        refuse(QStringLiteral("identityNumber is required"));
    const bool placeholder = number == QLatin1String("9123") || number == QLatin1String("00000000000");
    const bool exists =
        !placeholder &&
        call.db.exec("SELECT 1 FROM public.profiles p WHERE trim(p.identity_number) = $1", {number.toUtf8()}).rows() > 0;
    return uniquenessReply(exists,
                           QStringLiteral("Bu TC kimlik numarası sisteme kayıtlı, yeni müşteri için kullanılamaz"));
}

// Every building and contract of the old customer to the new one, and the
// old one deactivated, in one step (transfer_customer_data); as the caller,
// so the procedure's manager check follows the token.
QJsonObject transferCustomerData(FunctionCall& call)
{
    const QString oldId = requiredUuid(call.data, "oldCustomerId");
    const QString newId = requiredUuid(call.data, "newCustomerId");
    const QJsonObject result =
        parsedJson(callerExec(call, "SELECT public.transfer_customer_data($1, $2)::text",
                              {textParam(oldId), textParam(newId)})
                       .value(0, 0))
            .toObject();
    if (result.value("success") != QJsonValue(true))
        refuse(result.value("error").toString(QStringLiteral("Transfer failed")));
    return result;
}

const QStringList kEntityTypes{QStringLiteral("customer"), QStringLiteral("building"), QStringLiteral("block"),
                               QStringLiteral("elevator")};

// One activation or deactivation, recorded for the caller.
QJsonObject recordEntityStatusChange(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString entityId = requiredText(d, "entityId");
    const QString entityType = requiredText(d, "entityType");
    if (!kEntityTypes.contains(entityType))
        refuse(QStringLiteral("Unknown entity type: %1").arg(entityType));
    const QJsonValue previousIsActive = d.value("previousIsActive");
    const QJsonValue newIsActive = d.value("newIsActive");
    if (!previousIsActive.isBool() || !newIsActive.isBool())
        refuse(QStringLiteral("previousIsActive and newIsActive must be true or false"));
    const QJsonValue changed = d.value("changedFields");
    if (!changed.isUndefined() && !changed.isNull() && !changed.isObject())
        refuse(QStringLiteral("changedFields must be an object"));
    const auto nullable = [&d](const char* key) {
        const QString text = textOf(d, key);
        return text.isEmpty() ? PgParam() : textParam(text);
    };
    // in the caller's transaction: the procedure decides who records whose change
    const QString id =
        callerExecOrRefuse(call,
                           "SELECT logic.record_status_change($1, $2, $3, $4, $5, $6::boolean, $7::boolean, $8, "
                           "$9::jsonb)",
                           {entityId.toUtf8(), entityType.toUtf8(), nullable("entityName"), nullable("previousStatus"),
                            nullable("newStatus"), previousIsActive.toBool() ? "true" : "false",
                            newIsActive.toBool() ? "true" : "false", nullable("notes"),
                            changed.isObject() ? jsonParam(changed) : PgParam()})
            .text(0, 0);
    return success({{"id", id}});
}

void addActions(EdgeFunction& function)
{
    function.action(QStringLiteral("getCustomers"), makeAction(&getCustomers));
    function.action(QStringLiteral("getActiveCustomers"), makeAction(&getActiveCustomers));
    function.action(QStringLiteral("getCustomerBuildings"), makeAction(&getCustomerBuildings));
    function.action(QStringLiteral("getCustomerIssueHistory"), makeAction(&getCustomerIssueHistory));
    function.action(QStringLiteral("getCustomerMaintenanceHistory"), makeAction(&getCustomerMaintenanceHistory));
    function.action(QStringLiteral("createOrUpdateCustomer"), makeAction(&createOrUpdateCustomer, kStaff));
    function.action(QStringLiteral("recordEntityStatusChange"), makeAction(&recordEntityStatusChange, kStaff));
    function.action(QStringLiteral("validatePhoneUniqueness"), makeAction(&validatePhoneUniqueness, kStaff));
    function.action(QStringLiteral("validateIdentityNumberUniqueness"),
                    makeAction(&validateIdentityNumberUniqueness, kStaff));
    function.action(QStringLiteral("transferCustomerData"), makeAction(&transferCustomerData, kManagers));
}

} // namespace customer_records

// The log of a building handed from one building manager to another, on each
// of the building's contracts (managers only). Who did it comes from the
// token; the names and codes of both customers from their profiles. The
// building must already be with the new customer.
namespace contract_transfer_log {

QJsonObject logContractTransferChanges(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString buildingId = requiredUuid(d, "buildingId");
    const QString oldId = requiredUuid(d, "oldCustomerId");
    const QString newId = requiredUuid(d, "newCustomerId");
    if (oldId == newId)
        refuse(QStringLiteral("The old and the new customer are the same"));
    requireManagerOrPrimaryTechnician(call, buildingId);
    const QJsonValue found = valueAsCaller(
        call,
        "SELECT jsonb_build_object('name', b.name, 'manager', b.manager_id, "
        "  'old', (SELECT jsonb_build_object('name', coalesce(p.name, ''), 'code', coalesce(p.customer_code, '')) "
        "          FROM public.profiles p WHERE p.id = $2::uuid AND p.role = 'buildingManager'), "
        "  'new', (SELECT jsonb_build_object('name', coalesce(p.name, ''), 'code', coalesce(p.customer_code, '')) "
        "          FROM public.profiles p WHERE p.id = $3::uuid AND p.role = 'buildingManager'), "
        "  'performer', (SELECT coalesce(p.name, '') FROM public.profiles p WHERE p.id = $4::uuid)) "
        "FROM public.buildings b WHERE b.id = $1::uuid",
        {textParam(buildingId), textParam(oldId), textParam(newId), actorParam(call)});
    if (!found.isObject())
        refuse(QStringLiteral("Building not found"));
    const QJsonObject f = found.toObject();
    if (!f.value("old").isObject() || !f.value("new").isObject())
        refuse(QStringLiteral("Customer not found"));
    if (f.value("manager").toString() != newId)
        refuse(QStringLiteral("The building is not with the new customer"));
    const QString reason = optionalText(d, "transferReason").value_or(QString()).trimmed();
    const QJsonObject details{
        {"building_id", buildingId},
        {"building_name", f.value("name").toString()},
        {"old_customer_id", oldId},
        {"old_customer_name", f.value("old").toObject().value("name")},
        {"old_customer_code", f.value("old").toObject().value("code")},
        {"new_customer_id", newId},
        {"new_customer_name", f.value("new").toObject().value("name")},
        {"new_customer_code", f.value("new").toObject().value("code")},
        {"performed_by_id", call.identity.userId},
        {"performed_by_name", f.value("performer").toString()},
        {"transfer_reason", reason},
    };
    // in the caller's transaction: the procedure lets only managers and the
    // building's primary technician write it, on the building's own contracts
    const PgResult written = callerExecOrRefuse(call, "SELECT logic.log_customer_transfer($1::uuid, $2::jsonb)",
                                                {textParam(buildingId), jsonParam(details)});
    return success({{"loggedChanges", written.value(0, 0).toLongLong()}});
}

// The procedures' reasons are written for the log; the person who asked
// for the change reads them in Turkish.
QString reassignmentRefusal(const QString& reason)
{
    static const std::pair<const char*, const char*> kReasons[] = {
        {"Only managers", "Bu yapının yöneticisini değiştirme yetkiniz yok"},
        {"The old and the new customer are the same", "Seçilen yönetici yapının mevcut yöneticisiyle aynı"},
        {"Invalid building or customer id", "Yapı veya yönetici bilgisi geçersiz"},
        {"Building and both customers are required", "Yapı veya yönetici bilgisi geçersiz"},
        {"Building not found", "Yapı bulunamadı"},
        {"The building does not belong to the giving customer",
         "Yapının yöneticisi bu arada değişmiş; sayfayı yenileyip tekrar deneyin"},
        {"Receiving customer not found", "Seçilen yönetici bulunamadı"},
        {"The receiving account is not a customer", "Seçilen hesap bir yapı yöneticisi hesabı değil"},
        {"The giving account is not a customer", "Yapının mevcut yöneticisi bir yapı yöneticisi hesabı değil"},
    };
    for (const auto& [english, turkish] : kReasons)
        if (reason.startsWith(QLatin1String(english)))
            return QString::fromUtf8(turkish);
    return QStringLiteral("Yapının yöneticisi değiştirilemedi");
}

// The whole hand-over of a building to another building manager in one
// transaction (see reassign_building_manager): run as the caller, so the
// procedure's own manager check and the log's performer follow the token.
QJsonObject reassignBuildingManager(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString buildingId = requiredUuid(d, "buildingId");
    const QString oldId = requiredUuid(d, "oldCustomerId");
    const QString newId = requiredUuid(d, "newCustomerId");
    const QString reason = optionalText(d, "transferReason").value_or(QString()).trimmed();
    const QJsonValue reply =
        parsedJson(callerExec(call, "SELECT public.reassign_building_manager($1, $2, $3, $4)::text",
                              {textParam(buildingId), textParam(oldId), textParam(newId), textParam(reason)})
                       .value(0, 0));
    const QJsonObject result = reply.toObject();
    if (result.value("success") != QJsonValue(true))
        refuse(reassignmentRefusal(result.value("error").toString()));
    return result;
}

} // namespace contract_transfer_log

// The checks before a contract is renewed: the customer, the building and
// its elevators must carry what the new contract form prints. Staff only;
// the records are read as the caller, so a record the caller may not see is
// "not found". A failed check answers success false with the failure's code
// and the missing fields by their Turkish names.
namespace contract_checks {

// Empty, blank or the missing-value marker 9123.
bool missingValue(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return true;
    if (value.isDouble())
        return qint64(value.toDouble()) == 9123;
    const QString text = value.toString().trimmed();
    return text.isEmpty() || text == QLatin1String("9123");
}

QJsonArray missingFields(const QJsonObject& row, const QList<QPair<const char*, QString>>& fields)
{
    QJsonArray missing;
    for (const auto& [column, label] : fields)
        if (missingValue(row.value(QLatin1String(column))))
            missing.append(label);
    return missing;
}

QJsonObject failed(const QString& error, const QString& code, const char* listKey, const QJsonArray& list)
{
    return {{"success", false}, {"error", error}, {"code", code}, {QLatin1String(listKey), list}};
}

QJsonObject validateCustomerForContract(FunctionCall& call)
{
    const QString customerId = requiredUuid(call.data, "customerId");
    const std::optional<QJsonObject> customer =
        callerRow(call, "SELECT p.name, p.phone FROM public.profiles p WHERE p.id = $1::uuid", {textParam(customerId)});
    if (!customer)
        refuse(QStringLiteral("Müşteri bulunamadı"));
    const QJsonArray missing = missingFields(*customer, {{"name", QStringLiteral("Ad Soyad")},
                                                         {"phone", QStringLiteral("Telefon")}});
    if (!missing.isEmpty())
        return failed(QStringLiteral("Müşteri bilgileri eksik"), QStringLiteral("customer_validation_failed"),
                      "invalidFields", missing);
    return success();
}

QJsonObject validateBuildingForContract(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    const std::optional<QJsonObject> building = callerRow(
        call, "SELECT b.name, b.address, b.province, b.district FROM public.buildings b WHERE b.id = $1::uuid",
        {textParam(buildingId)});
    if (!building)
        refuse(QStringLiteral("Bina bulunamadı"));
    const QJsonArray missing =
        missingFields(*building, {{"name", QStringLiteral("Bina Adı")}, {"address", QStringLiteral("Adres")},
                                  {"province", QStringLiteral("İl")}, {"district", QStringLiteral("İlçe")}});
    if (!missing.isEmpty())
        return failed(QStringLiteral("Bina bilgileri eksik"), QStringLiteral("building_validation_failed"),
                      "invalidFields", missing);
    return success();
}

QJsonObject validateElevatorsForContract(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    const QJsonArray elevators = callerRows(
        call,
        "SELECT e.serial_number, e.manufacturer, e.capacity_kg, e.floors_served, "
        "coalesce(k.name, e.block_name) AS block_name, e.custom_label "
        "FROM public.elevators e LEFT JOIN public.blocks k ON k.id = e.block_id "
        "WHERE e.building_id = $1::uuid AND e.is_active ORDER BY e.custom_label, e.id",
        {textParam(buildingId)});
    if (elevators.isEmpty())
        return {{"success", false},
                {"error", QStringLiteral("Bu binada aktif asansör bulunamadı. Sözleşme yenilemek için en az bir "
                                         "aktif asansör gereklidir.")},
                {"code", QStringLiteral("no_active_elevators")}};
    QJsonArray invalid;
    for (const QJsonValue& value : elevators) {
        const QJsonObject e = value.toObject();
        const QJsonArray missing = missingFields(
            e, {{"serial_number", QStringLiteral("Seri No")}, {"manufacturer", QStringLiteral("Marka")},
                {"capacity_kg", QStringLiteral("Kapasite")}, {"floors_served", QStringLiteral("Durak Sayısı")}});
        if (missing.isEmpty())
            continue;
        invalid.append(QJsonObject{{"serialNumber", e.value("serial_number").toString()},
                                   {"blockName", e.value("block_name").toString()},
                                   {"name", e.value("custom_label").toString()},
                                   {"invalidFields", missing}});
    }
    if (!invalid.isEmpty())
        return failed(QStringLiteral("Asansör bilgileri eksik"), QStringLiteral("elevator_validation_failed"),
                      "invalidElevators", invalid);
    return success();
}

} // namespace contract_checks

namespace messaging_statistics {

// Active customers (building managers) with the channel's notifications on and off.
QJsonObject channelCounts(FunctionCall& call, const char* column, const char* prefix)
{
    const QByteArray sql = QByteArray("SELECT jsonb_build_object('on', count(*) FILTER (WHERE p.") + column +
                           "), 'off', count(*) FILTER (WHERE NOT p." + column +
                           ")) FROM public.profiles p WHERE p.role = 'buildingManager' AND p.is_active";
    const QJsonObject counts = jsonAsService(call, sql).toObject();
    return success({{QString::fromLatin1(prefix) + "EnabledCount", qint64(counts.value("on").toDouble())},
                    {QString::fromLatin1(prefix) + "DisabledCount", qint64(counts.value("off").toDouble())}});
}

QJsonObject getSmsStatistics(FunctionCall& call) { return channelCounts(call, "sms_notification", "sms"); }
QJsonObject getEmailStatistics(FunctionCall& call) { return channelCounts(call, "email_notification", "email"); }

} // namespace messaging_statistics

void registerCustomerOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("customer-operations"));
    function.action(QStringLiteral("generateCustomerCode"), generateCustomerCodeAction());
    accounts::addActions(function);
    customer_records::addActions(function);
    addImportCustomerActions(function);
    function.action(QStringLiteral("getSmsStatistics"), makeAction(&messaging_statistics::getSmsStatistics, kManagers));
    function.action(QStringLiteral("getEmailStatistics"),
                    makeAction(&messaging_statistics::getEmailStatistics, kManagers));
    function.action(QStringLiteral("getCustomerElevators"), makeAction(&customer_elevators::getCustomerElevators));
    function.action(QStringLiteral("logContractTransferChanges"),
                    makeAction(&contract_transfer_log::logContractTransferChanges, kStaff));
    function.action(QStringLiteral("reassignBuildingManager"),
                    makeAction(&contract_transfer_log::reassignBuildingManager, kStaff));
    function.action(QStringLiteral("validateCustomerForContract"),
                    makeAction(&contract_checks::validateCustomerForContract, kStaff));
    function.action(QStringLiteral("validateBuildingForContract"),
                    makeAction(&contract_checks::validateBuildingForContract, kStaff));
    function.action(QStringLiteral("validateElevatorsForContract"),
                    makeAction(&contract_checks::validateElevatorsForContract, kStaff));
    registry.add(std::move(function));
}

} // namespace backend::functions
