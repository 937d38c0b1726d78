-- Row changes of the tables the program follows live go to the server through
-- pg_notify on the channel "realtime_changes", one notification per row, sent
-- when the transaction commits. The server decides per subscriber, as that
-- subscriber, whether the row may be seen.
--
-- A notification carries the new row ("record"), the primary key of the old
-- row for updates and the whole old row for deletes ("old_record"). One that
-- would pass the notification size limit carries the key instead ("key") and
-- the server reads the row back; a deleted row keeps only its small columns.

SET LOCAL client_min_messages = warning;

CREATE FUNCTION internal.notify_row_change() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    new_row jsonb := CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END;
    old_row jsonb := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END;
    row_key jsonb;
    message jsonb;
    payload text;
BEGIN
    -- the trigger's arguments name the primary key columns
    SELECT jsonb_object_agg(k, coalesce(new_row, old_row) -> k) INTO row_key FROM unnest(TG_ARGV) k;
    message := jsonb_build_object(
        'schema', TG_TABLE_SCHEMA,
        'table', TG_TABLE_NAME,
        'type', TG_OP,
        'commit_timestamp', to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
        'record', new_row,
        'old_record', CASE TG_OP WHEN 'UPDATE' THEN row_key WHEN 'DELETE' THEN old_row END);
    payload := message::text;
    IF octet_length(payload) > 7800 THEN
        IF TG_OP = 'DELETE' THEN
            SELECT jsonb_object_agg(key, value) INTO old_row
            FROM jsonb_each(old_row) WHERE octet_length(value::text) <= 200 OR key = ANY (TG_ARGV);
            message := jsonb_set(message, '{old_record}', old_row);
            IF octet_length(message::text) > 7800 THEN
                message := jsonb_set(message, '{old_record}', row_key);
            END IF;
        ELSE
            message := jsonb_set(message, '{record}', 'null'::jsonb) || jsonb_build_object('key', row_key);
        END IF;
        payload := message::text;
    END IF;
    PERFORM pg_notify('realtime_changes', payload);
    RETURN NULL;
END
$$;

-- Sends the row changes of a table (for later migrations too).
CREATE FUNCTION internal.stream_changes(target regclass) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    key_columns text;
BEGIN
    SELECT string_agg(quote_literal(a.attname), ', ' ORDER BY array_position(i.indkey::int2[], a.attnum))
    INTO key_columns
    FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
    WHERE i.indrelid = target AND i.indisprimary;
    IF key_columns IS NULL THEN
        RAISE EXCEPTION 'table % has no primary key', target;
    END IF;
    EXECUTE format('CREATE TRIGGER realtime_changes AFTER INSERT OR UPDATE OR DELETE ON %s '
                   'FOR EACH ROW EXECUTE FUNCTION internal.notify_row_change(%s)', target, key_columns);
END
$$;

SELECT internal.stream_changes(t::regclass) FROM unnest(ARRAY[
    'public.buildings', 'public.profiles', 'public.elevators', 'public.issues', 'public.issue_maintenance_links',
    'public.related_issues', 'public.maintenances', 'public.notifications', 'public.technician_notes',
    'public.chat_conversations', 'public.chat_conversation_participants', 'public.chat_messages',
    'public.technician_locations']) t;
