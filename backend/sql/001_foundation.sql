-- Database roles the server switches to for each request, the helper
-- functions row rules use, and default privileges for later migrations.

SET LOCAL client_min_messages = warning;

DO $$
DECLARE
    r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['anon', 'authenticated', 'service_role'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN', r);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;  -- another database of this cluster created it meanwhile
            END;
        END IF;
    END LOOP;
END
$$;

ALTER ROLE service_role BYPASSRLS;

-- The login role the server uses must be able to become each of them.
DO $$
BEGIN
    IF NOT (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        EXECUTE format('GRANT anon, authenticated, service_role TO %I', current_user);
    END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS internal;
CREATE SCHEMA IF NOT EXISTS auth;
REVOKE ALL ON SCHEMA internal FROM PUBLIC;
REVOKE ALL ON SCHEMA auth FROM PUBLIC;
GRANT USAGE ON SCHEMA auth TO anon, authenticated, service_role;
GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;

CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA internal;

-- Claims of the verified token of the current request.
CREATE OR REPLACE FUNCTION auth.jwt() RETURNS jsonb
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
$$;

CREATE OR REPLACE FUNCTION auth.uid() RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT nullif(auth.jwt() ->> 'sub', '')::uuid
$$;

CREATE OR REPLACE FUNCTION auth.role() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT auth.jwt() ->> 'role'
$$;

-- technician, manager or buildingManager (from the signed app_metadata only)
CREATE OR REPLACE FUNCTION auth.app_role() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT auth.jwt() -> 'app_metadata' ->> 'role'
$$;

CREATE OR REPLACE FUNCTION auth.is_manager() RETURNS boolean
LANGUAGE sql STABLE AS $$ SELECT coalesce(auth.app_role() = 'manager', false) $$;

CREATE OR REPLACE FUNCTION auth.is_technician() RETURNS boolean
LANGUAGE sql STABLE AS $$ SELECT coalesce(auth.app_role() = 'technician', false) $$;

CREATE OR REPLACE FUNCTION auth.is_building_manager() RETURNS boolean
LANGUAGE sql STABLE AS $$ SELECT coalesce(auth.app_role() = 'buildingManager', false) $$;

-- The firm's own people: managers and technicians.
CREATE OR REPLACE FUNCTION auth.is_staff() RETURNS boolean
LANGUAGE sql STABLE AS $$ SELECT coalesce(auth.app_role() IN ('manager', 'technician'), false) $$;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA auth FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.jwt(), auth.uid(), auth.role(), auth.app_role(), auth.is_manager(),
    auth.is_technician(), auth.is_building_manager(), auth.is_staff() TO anon, authenticated, service_role;

-- Tables made by later migrations: reachable by the request roles, but every
-- table must enable row-level security (a test checks this). Procedures are
-- not callable until a migration grants them.
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO authenticated, service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT ON SEQUENCES TO authenticated, service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA public REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT EXECUTE ON FUNCTIONS TO service_role;
