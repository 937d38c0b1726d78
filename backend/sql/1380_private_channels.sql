-- Private realtime channels (config.private) are let in by row rules, as the
-- hosted realtime service lets them in: on realtime.messages, whose rows are
-- a channel's topic and extension ('broadcast', 'presence'). Who may receive
-- on a topic sees such a row (SELECT), who may send may add one (INSERT);
-- realtime.topic() names the topic being checked. The server only checks
-- here (in a transaction it rolls back); messages are not kept.

SET LOCAL client_min_messages = warning;

CREATE SCHEMA IF NOT EXISTS realtime;
REVOKE ALL ON SCHEMA realtime FROM PUBLIC;
GRANT USAGE ON SCHEMA realtime TO anon, authenticated, service_role;

CREATE TABLE realtime.messages (
    id bigserial PRIMARY KEY,
    topic text NOT NULL,
    extension text NOT NULL CHECK (extension IN ('broadcast', 'presence')),
    event text,
    payload jsonb,
    private boolean NOT NULL DEFAULT false,
    inserted_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE realtime.messages ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT ON realtime.messages TO anon, authenticated, service_role;
GRANT USAGE ON SEQUENCE realtime.messages_id_seq TO anon, authenticated, service_role;

-- The topic being checked (the channel's name without "realtime:").
CREATE FUNCTION realtime.topic() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT nullif(current_setting('realtime.topic', true), '') $$;
REVOKE ALL ON FUNCTION realtime.topic() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION realtime.topic() TO anon, authenticated, service_role;

-- The firm's private channels are its staff's: an active manager or
-- technician receives and sends on them, as on the staff's chat presence;
-- building managers and callers without a user are kept out.
CREATE POLICY private_channels_receive ON realtime.messages FOR SELECT TO authenticated
    USING (auth.is_staff() AND topic = realtime.topic());
CREATE POLICY private_channels_send ON realtime.messages FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND topic = realtime.topic());

-- Whether the caller may send on a topic: his row rules answer a trial row,
-- which never stays. Runs with the caller's rights.
CREATE FUNCTION logic.realtime_may_send(p_topic text, p_extension text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    BEGIN
        INSERT INTO realtime.messages (topic, extension, private) VALUES (p_topic, p_extension, true);
        RAISE EXCEPTION USING ERRCODE = 'QR001';  -- undoes the trial row
    EXCEPTION
        WHEN insufficient_privilege THEN RETURN false;
        WHEN SQLSTATE 'QR001' THEN RETURN true;
    END;
END
$$;
REVOKE ALL ON FUNCTION logic.realtime_may_send(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION logic.realtime_may_send(text, text) TO authenticated, service_role;
