/*
 * Answers a request for a repository's latest release from internal.releases. The path test has to
 * pass first, because the handler reads path segments without checking how many there are.
 */
#include "functions/release_document.h"

namespace backend::functions {

// Matches repos/owner/app/releases/latest; segments 1 and 2 may hold any text.
bool isReleaseRequest(const HttpRequest& request)
{
    const QStringList& p = request.path;
    return p.size() == 5 && p[0] == QLatin1String("repos") && p[3] == QLatin1String("releases") &&
           p[4] == QLatin1String("latest");
}

HttpReply handleReleaseRequest(const HttpRequest& request, PgConnection& db)
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpReply::json(405, R"({"message":"Method Not Allowed"})");
    const QString repository = request.path[1] + QLatin1Char('/') + request.path[2];
    // Repository names compare without regard to case. If two releases share published_at, the tag
    // that sorts last as text wins, which keeps the answer stable.
    const PgResult r = db.exec(
        "SELECT jsonb_build_object('tag_name', tag_name, 'name', name, 'body', body, 'draft', draft, "
        "'prerelease', prerelease, 'published_at', to_char(published_at AT TIME ZONE 'UTC', "
        "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), 'assets', assets)::text "
        "FROM internal.releases WHERE lower(repository) = lower($1) AND NOT draft AND NOT prerelease "
        "ORDER BY published_at DESC, tag_name DESC LIMIT 1",
        {repository.toUtf8()});
    if (r.rows() == 0)
        return HttpReply::json(404, R"({"message":"Not Found"})");
    return HttpReply::json(200, r.value(0, 0));
}

} // namespace backend::functions
