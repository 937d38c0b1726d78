/*
 * Checks and normalises account input, then writes it to auth.users and, for a new account, to
 * public.profiles. Both writing methods work in one transaction that commits only after the last
 * statement has passed, and turn the database's unique violations into API errors. Passwords reach
 * the database only as bcrypt hashes.
 */
#include "auth/user_admin.h"

#include "auth/password.h"
#include "http/api_error.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace backend {

void UserAdmin::checkPassword(const QString& password)
{
    const QByteArray bytes = password.toUtf8();
    // The minimum counts UTF-16 units, the maximum UTF-8 bytes: 40 times "ü" is 40 units but 80
    // bytes, and is refused. bcrypt reads no more than 72 bytes, so a longer password would match
    // on its beginning alone.
    if (password.size() < 6)
        throw ApiError(422, QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters."));
    if (bytes.size() > 72)
        throw ApiError(422, QStringLiteral("weak_password"), QStringLiteral("Password cannot be longer than 72 bytes."));
    // crypt_rn takes a C string and would stop at the NUL, ignoring whatever follows it.
    if (bytes.contains('\0'))
        throw ApiError(422, QStringLiteral("weak_password"), QStringLiteral("Password contains a NUL character."));
}

QString UserAdmin::normalisedEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = email.trimmed().toLower();
    if (!pattern.match(trimmed).hasMatch() || trimmed.size() > 254)
        throw ApiError(400, QStringLiteral("validation_failed"), QStringLiteral("Unable to validate email address: invalid format"));
    return trimmed;
}

namespace {
ApiError emailTaken()
{
    return ApiError(422, QStringLiteral("email_exists"),
                    QStringLiteral("A user with this email address has already been registered"));
}
} // namespace

std::optional<QString> UserAdmin::phoneSignInAddress(const QString& phone) const
{
    QString digits = phone;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // "+90 500 000 00 00" leaves 12 digits, 905000000000, and becomes 05000000000; "500 000 00 00"
    // has 10 and gets its zero in front. Other forms pass unchanged to the pattern below, which
    // refuses a number such as 02120000000.
    if (digits.size() == 12 && digits.startsWith(QLatin1String("90")))
        digits = QLatin1Char('0') + digits.mid(2);
    else if (digits.size() == 10 && digits.startsWith(QLatin1Char('5')))
        digits = QLatin1Char('0') + digits;
    static const QRegularExpression mobile(QStringLiteral("^05[0-9]{9}$"));
    // An empty domain turns phone sign-in off: no number then yields an address.
    if (m_phoneSignInDomain.isEmpty() || !mobile.match(digits).hasMatch())
        return std::nullopt;
    return digits + QLatin1Char('@') + m_phoneSignInDomain.toLower();
}

bool UserAdmin::isPhoneSignInAddress(const QString& email) const
{
    // The "@" belongs to the suffix, so a longer domain that merely ends in the same letters does
    // not match.
    return !m_phoneSignInDomain.isEmpty() &&
           email.toLower().endsWith(QLatin1Char('@') + m_phoneSignInDomain.toLower());
}

QString UserAdmin::createUser(PgConnection& db, const NewUser& user) const
{
    // Validation and the deliberately slow hash come before the transaction opens, so it is not
    // held open meanwhile.
    const QString given = normalisedEmail(user.email);
    checkPassword(user.password);
    const QByteArray hash = password::hash(user.password.toUtf8(), m_cost);
    // the program's sign-in page takes phone numbers only; a number that
    // already signs another account in leaves this one its e-mail
    QString email = given;
    if (const std::optional<QString> byPhone = phoneSignInAddress(user.phone);
        byPhone && db.exec("SELECT 1 FROM auth.users WHERE email = $1", {byPhone->toUtf8()}).rows() == 0)
        email = *byPhone;

    // The values set below replace keys of the same name in user.profile; an empty role, name or
    // phone leaves the caller's key as it was.
    QJsonObject profile = user.profile;
    profile.insert("email", given);
    if (!user.role.isEmpty())
        profile.insert("role", user.role);
    if (!user.name.isEmpty())
        profile.insert("name", user.name);
    if (!user.phone.isEmpty())
        profile.insert("phone", user.phone);

    PgTransaction tx(db);
    QString id;
    try {
        id = db.exec("INSERT INTO auth.users (email, encrypted_password, phone, raw_app_meta_data) "
                     "VALUES ($1, $2, $3, CASE WHEN $4 THEN '{\"must_change_password\": true}'::jsonb "
                     "ELSE '{}'::jsonb END) RETURNING id",
                     {email.toUtf8(), hash, user.phone.isEmpty() ? PgParam() : PgParam(user.phone.toUtf8()),
                      user.mustChangePassword ? "true" : "false"})
                 .text(0, 0);
        profile.insert("id", id);
        // Only the columns present in the JSON are named, so the others get their table defaults;
        // selecting the whole populated record would write NULL into them. The names come from
        // JSON keys, hence the quoting.
        QList<QByteArray> columns;
        for (auto it = profile.begin(); it != profile.end(); ++it)
            columns.append(quoteIdentifier(it.key()));
        db.exec("INSERT INTO public.profiles (" + columns.join(", ") + ") SELECT " + columns.join(", ") +
                    " FROM json_populate_record(NULL::public.profiles, $1::json)",
                {QJsonDocument(profile).toJson(QJsonDocument::Compact)});
    } catch (const DbError& e) {
        // 23505 is PostgreSQL's unique_violation.
        if (e.error().sqlState == "23505")
            throw emailTaken();
        // one person per phone number (the profiles' guard)
        if (e.error().sqlState == "PT409")
            throw ApiError(422, QStringLiteral("phone_exists"), e.error().message);
        throw;
    }
    tx.commit();
    return id;
}

void UserAdmin::updateUser(PgConnection& db, const QString& userId, const std::optional<QString>& email,
                           const std::optional<QString>& newPassword) const
{
    // One transaction for both changes: when the new password is refused after the e-mail update,
    // the commit is not reached. With neither value given, nothing is updated and the user's
    // existence is not checked.
    PgTransaction tx(db);
    if (email) {
        try {
            const PgResult r = db.exec("UPDATE auth.users SET email = $2, updated_at = now() WHERE id = $1",
                                       {userId.toUtf8(), normalisedEmail(*email).toUtf8()});
            // No row touched means that no account has this id.
            if (r.affectedRows() != 1)
                throw ApiError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
        } catch (const DbError& e) {
            if (e.error().sqlState == "23505")
                throw emailTaken();
            throw;
        }
    }
    if (newPassword) {
        checkPassword(*newPassword);
        const PgResult r = db.exec("UPDATE auth.users SET encrypted_password = $2, updated_at = now() WHERE id = $1",
                                   {userId.toUtf8(), password::hash(newPassword->toUtf8(), m_cost)});
        if (r.affectedRows() != 1)
            throw ApiError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    }
    tx.commit();
}

} // namespace backend
