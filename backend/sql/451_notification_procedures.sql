-- Procedures of the in-app notifications and of the push preference check.

-- A configuration value read as a switch: true, false, "true" or "false"
-- (any case); anything else counts as on.
CREATE FUNCTION logic.config_switch(value jsonb) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE jsonb_typeof(value)
               WHEN 'boolean' THEN value::text::boolean
               WHEN 'string' THEN lower(value #>> '{}') <> 'false'
               ELSE true
           END
$$;

-- Marks every notification of the signed-in user read. The user id must be
-- the caller's own: nobody marks another user's notifications.
CREATE FUNCTION public.mark_all_notifications_as_read(p_user_id uuid) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    changed integer;
BEGIN
    IF auth.uid() IS NULL OR p_user_id IS DISTINCT FROM auth.uid() THEN
        RAISE EXCEPTION 'only your own notifications can be marked read' USING ERRCODE = '42501';
    END IF;
    UPDATE public.notifications SET is_read = true, updated_at = now()
    WHERE user_id = auth.uid() AND NOT is_read;
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN changed;
END
$$;

-- Whether a message of a type may go to a user over a channel ("push",
-- "sms", "email"). The type comes as "NotificationType.<name>" or the bare
-- name. Off when the recipient is unknown or inactive, when the channel's
-- switch "<channel>_notifications_enabled" is off, or when the type's switch
-- "<channel>_<name>_enabled" is off; otherwise on.
CREATE FUNCTION public.should_send_notification(p_user_id uuid, p_notification_type text,
                                                p_channel text DEFAULT 'push') RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    type_name text := regexp_replace(coalesce(p_notification_type, ''), '^NotificationType\.', '');
    channel text := lower(coalesce(p_channel, 'push'));
    switch jsonb;
BEGIN
    IF auth.uid() IS NULL AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'sign in first' USING ERRCODE = '42501';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.profiles WHERE id = p_user_id AND is_active) THEN
        RETURN false;
    END IF;
    SELECT value INTO switch FROM public.system_configurations WHERE key = channel || '_notifications_enabled';
    IF switch IS NOT NULL AND NOT logic.config_switch(switch) THEN
        RETURN false;
    END IF;
    switch := NULL;
    SELECT value INTO switch FROM public.system_configurations WHERE key = channel || '_' || type_name || '_enabled';
    IF switch IS NOT NULL AND NOT logic.config_switch(switch) THEN
        RETURN false;
    END IF;
    RETURN true;
END
$$;

REVOKE ALL ON FUNCTION public.should_send_notification(uuid, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.mark_all_notifications_as_read(uuid),
    public.should_send_notification(uuid, text, text) TO authenticated, service_role;
