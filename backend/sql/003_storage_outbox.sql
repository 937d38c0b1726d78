-- Metadata of stored objects, and the outbox that stands in for SMS, e-mail
-- and push gateways. Reached by the server only.

CREATE SCHEMA IF NOT EXISTS storage;
REVOKE ALL ON SCHEMA storage FROM PUBLIC;

CREATE TABLE storage.buckets (
    id text PRIMARY KEY,
    name text NOT NULL UNIQUE,
    public boolean NOT NULL DEFAULT false,
    file_size_limit bigint,
    allowed_mime_types text[],
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE storage.objects (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    bucket_id text NOT NULL REFERENCES storage.buckets (id),
    name text NOT NULL,
    owner uuid,
    size bigint NOT NULL DEFAULT 0,
    mime_type text,
    cache_control text,
    metadata jsonb NOT NULL DEFAULT '{}'::jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    last_accessed_at timestamptz,
    CONSTRAINT objects_bucket_id_name_key UNIQUE (bucket_id, name)
);
CREATE INDEX objects_bucket_prefix_idx ON storage.objects (bucket_id, name text_pattern_ops);

CREATE TABLE internal.outbox (
    id bigserial PRIMARY KEY,
    channel text NOT NULL CHECK (channel IN ('sms', 'email', 'push')),
    recipient text NOT NULL,
    subject text,
    body text,
    data jsonb,
    status text NOT NULL DEFAULT 'queued',
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX outbox_created_at_idx ON internal.outbox (created_at);
