#include "functions/all_functions.h"
#include "functions/function_support.h"
#include "storage/object_store.h"

#include <QRegularExpression>

namespace backend::functions {

namespace contract_upload {

// Keys as the program makes them: the month folder and one file name, its
// characters cleaned of Turkish letters, spaces and the characters paths and
// shells give a meaning to.
bool isContractFileKey(const QString& key)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9]{4}-(0[1-9]|1[0-2])/[^/\\\\:<>\"|?*\\s\\x{0}-\\x{1f}\\x{7f}"
                       "çÇğĞıİöÖşŞüÜ]+\\.pdf$"));
    return form.match(key).hasMatch() && !key.section(QLatin1Char('/'), 1).startsWith(QLatin1Char('.'));
}

QString requiredBodyText(const QJsonObject& body, const char* key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        throw FunctionError(QStringLiteral("%1 is required").arg(QLatin1String(key)));
    return value.toString();
}

// A plain body {filename, fileBase64, bucket}: the file goes into the
// contracts bucket under that key, as the caller (the bucket's rules decide).
QJsonObject uploadContractFile(FunctionCall& call)
{
    const QString bucket = requiredBodyText(call.body, "bucket");
    if (bucket != QLatin1String("contracts"))
        throw FunctionError(QStringLiteral("Only the contracts bucket is accepted"));
    const QString key = requiredBodyText(call.body, "filename");
    if (!isContractFileKey(key))
        throw FunctionError(QStringLiteral("filename must be a month folder and a PDF file name (yyyy-MM/name.pdf)"));
    const QByteArray encoded = requiredBodyText(call.body, "fileBase64").toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw FunctionError(QStringLiteral("fileBase64 is not a Base64 text of a file"));
    if (!call.storage)
        throw FunctionError(QStringLiteral("Storage is not available"), 503);

    storage::UploadOptions options;
    options.contentType = QStringLiteral("application/pdf");
    options.cacheControl = QStringLiteral("3600");
    options.upsert = true;
    const storage::StoredObject stored =
        call.storage->upload(call.db, call.identity, bucket, key, decoded.decoded, options);
    return success({{"path", stored.name}});
}

} // namespace contract_upload

// upload-contract-file: a plain body {filename, fileBase64, bucket}, no action.
void registerUploadContractFile(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("upload-contract-file"));
    function.action(QStringLiteral("default"), makeAction(contract_upload::uploadContractFile, kStaff));
    registry.add(std::move(function));
}

} // namespace backend::functions
