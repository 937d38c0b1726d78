#include "functions/all_functions.h"
#include "functions/function_support.h"

namespace backend::functions {

namespace photo_ops {

// A photo of the gallery with the name of whoever uploaded it.
const QByteArray kPhotoJson = "to_jsonb(ph) || jsonb_build_object('uploaded_by_name', "
                              "(SELECT u.name FROM public.profiles u WHERE u.id = ph.uploaded_by))";

QJsonObject getElevatorPhotos(FunctionCall& call)
{
    const QString elevatorId = requiredText(call.data, "elevatorId");
    return success({{"photos", jsonAsCaller(call,
                                            "SELECT coalesce(jsonb_agg(" + kPhotoJson +
                                                " ORDER BY ph.photo_order, ph.uploaded_at, ph.id), '[]'::jsonb) "
                                                "FROM public.elevator_photos ph "
                                                "WHERE ph.elevator_id = $1 AND ph.deleted_at IS NULL",
                                            {textParam(elevatorId)})}});
}

// A photo still in the gallery, for a change: managers change any, others
// only the ones they uploaded.
QJsonObject changeablePhoto(FunctionCall& call, const QString& id)
{
    const QJsonValue photo = jsonAsService(
        call, "SELECT to_jsonb(ph) FROM public.elevator_photos ph WHERE ph.id = $1::uuid AND ph.deleted_at IS NULL",
        {textParam(id)});
    if (!photo.isObject())
        refuse(QStringLiteral("Photo not found"));
    if (!callerHasRole(call, kManagers) && photo.toObject().value("uploaded_by").toString() != call.identity.userId)
        refuse(QStringLiteral("Only managers and the uploader may change this photo"));
    return photo.toObject();
}

QJsonObject updateElevatorPhotoDescription(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "photoId");
    const std::optional<QString> description = optionalText(call.data, "description");
    changeablePhoto(call, id);
    const QJsonValue photo = jsonAsService(call,
                                           "UPDATE public.elevator_photos ph SET description = $2, updated_at = now() "
                                           "WHERE ph.id = $1::uuid RETURNING " +
                                               kPhotoJson,
                                           {textParam(id), textParam(description)});
    return success({{"photo", photo}});
}

// Photos leave the gallery but stay on record (who removed them and when).
QJsonObject deleteElevatorPhoto(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "photoId");
    changeablePhoto(call, id);
    jsonAsService(call,
                  "UPDATE public.elevator_photos SET deleted_at = now(), deleted_by = $2::uuid, updated_at = now() "
                  "WHERE id = $1::uuid",
                  {textParam(id), actorParam(call)});
    return success();
}

} // namespace photo_ops

void registerPhotoOperations(FunctionRegistry& registry)
{
    using namespace photo_ops;
    EdgeFunction function(QStringLiteral("photo-operations"));
    function.action("getElevatorPhotos", makeAction(getElevatorPhotos))
        .action("updateElevatorPhotoDescription", makeAction(updateElevatorPhotoDescription, kStaff))
        .action("deleteElevatorPhoto", makeAction(deleteElevatorPhoto, kStaff));
    registry.add(std::move(function));
}

} // namespace backend::functions
