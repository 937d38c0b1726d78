-- Releases of the program's installer, served as the release interface's
-- "latest release" document (GET /repos/<owner>/<repo>/releases/latest), and
-- a public bucket that holds the installers. Releases and their files are
-- published with service rights only.

SET LOCAL client_min_messages = warning;

CREATE TABLE internal.releases (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    repository text NOT NULL,               -- "<owner>/<repo>"
    tag_name text NOT NULL,
    name text,
    body text,
    draft boolean NOT NULL DEFAULT false,
    prerelease boolean NOT NULL DEFAULT false,
    published_at timestamptz NOT NULL DEFAULT now(),
    -- [{name, browser_download_url, size, content_type, digest: "sha256:<hex>"}]
    assets jsonb NOT NULL DEFAULT '[]'::jsonb CHECK (jsonb_typeof(assets) = 'array'),
    CONSTRAINT releases_repository_tag_key UNIQUE (repository, tag_name)
);

INSERT INTO storage.buckets (id, name, public) VALUES ('releases', 'releases', true);
-- no rule for authenticated callers: only the service key writes the bucket
