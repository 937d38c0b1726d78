-- Contracts: the reads by author and of the change history, the rules for
-- the program's direct writes (status, change entries, contract notices) and
-- the daily expiry check that every running program starts.

-- A change entry always has details, and its author is whoever writes it.
UPDATE public.contract_changes SET change_details = '{}'::jsonb WHERE change_details IS NULL;
ALTER TABLE public.contract_changes ALTER COLUMN change_details SET DEFAULT '{}'::jsonb,
    ALTER COLUMN change_details SET NOT NULL,
    ALTER COLUMN created_by SET DEFAULT auth.uid();
DROP POLICY contract_changes_insert ON public.contract_changes;
CREATE POLICY contract_changes_insert ON public.contract_changes FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND created_by = auth.uid());

-- Only managers change a contract's status, whatever other rules allow.
CREATE FUNCTION internal.guard_contract_update() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user IN ('anon', 'authenticated') AND NOT auth.is_manager()
       AND NEW.status IS DISTINCT FROM OLD.status THEN
        RAISE EXCEPTION 'only managers may change a contract''s status' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.guard_contract_update() FROM PUBLIC;
CREATE TRIGGER contracts_guard BEFORE UPDATE ON public.contracts
    FOR EACH ROW EXECUTE FUNCTION internal.guard_contract_update();

-- Contract notices to another user come from managers (or the backend) only.
-- Restrictive, so it holds beside every permissive insert rule of the table.
CREATE FUNCTION auth.is_contract_notice(p_type text, p_related_type text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_type IN ('contractCreated', 'contractUpdated', 'contractExpiring', 'contractRenewed', 'contractExpired',
                      'contractExpiringSoon')
        OR coalesce(p_related_type = 'contract', false)
$$;
REVOKE ALL ON FUNCTION auth.is_contract_notice(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_contract_notice(text, text) TO authenticated, service_role;
CREATE POLICY notifications_contract_notices ON public.notifications AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (user_id = auth.uid() OR auth.is_manager() OR NOT auth.is_contract_notice(type, related_type));

-- Contracts a user entered, newest first (as the caller may see them).
CREATE FUNCTION public.get_contracts_created_by_user(user_id_param uuid) RETURNS SETOF public.contracts
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT * FROM public.contracts c WHERE c.created_by = $1 ORDER BY c.created_at DESC
$$;

-- A contract's change history, newest first. An author whose account is gone
-- reads as an empty text, so the entry still shows.
CREATE FUNCTION public.get_contract_changes(contract_id uuid)
RETURNS TABLE (id uuid, contract_id uuid, change_type text, change_details jsonb, created_by text,
               created_at timestamptz)
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT ch.id, ch.contract_id, ch.change_type, ch.change_details, coalesce(ch.created_by::text, ''), ch.created_at
    FROM public.contract_changes ch
    WHERE ch.contract_id = $1
    ORDER BY ch.created_at DESC, ch.id
$$;

-- Marks the contracts whose end has passed as expired and tells each one's
-- customer and the active managers, once. Every running program calls it at
-- start and daily, so it must be idempotent: runs take turns, and a contract
-- that is already expired is neither changed nor announced again.
CREATE FUNCTION public.daily_contract_expiry_check() RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_expired integer;
    v_sent integer;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('daily_contract_expiry_check'));

    WITH changed AS (
        UPDATE public.contracts c SET status = 'expired', updated_at = now()
        WHERE c.status IN ('active', 'suspended') AND c.contract_end_date < now()
        RETURNING c.id, c.customer_id, c.building_id, c.building_name
    ),
    expired AS (
        SELECT ch.id, ch.customer_id,
               coalesce(nullif(ch.building_name, ''), b.name, 'Bina ' || coalesce(ch.building_id::text, 'Bilinmiyor'))
                   AS building_name
        FROM changed ch LEFT JOIN public.buildings b ON b.id = ch.building_id
    ),
    recipients AS (
        SELECT x.id, x.customer_id AS user_id, 'Sözleşmeniz Sona Erdi' AS title,
               x.building_name || ' binası için bakım sözleşmeniz sona erdi.' AS message
        FROM expired x JOIN public.profiles p ON p.id = x.customer_id
        UNION
        SELECT x.id, m.id, 'Sözleşme Sona Erdi', x.building_name || ' binasının bakım sözleşmesi sona erdi.'
        FROM expired x CROSS JOIN public.profiles m
        WHERE m.role = 'manager' AND m.is_active AND m.id IS DISTINCT FROM x.customer_id
    ),
    sent AS (
        INSERT INTO public.notifications (user_id, type, title, message, related_id, related_type, is_read, category)
        SELECT r.user_id, 'contractExpired', r.title, r.message, r.id::text, 'contract', false, 'contract'
        FROM recipients r
        WHERE NOT EXISTS (SELECT 1 FROM public.notifications n
                          WHERE n.user_id = r.user_id AND n.type = 'contractExpired' AND n.related_id = r.id::text
                            AND n.created_at > now() - interval '1 day')
        RETURNING 1
    )
    SELECT (SELECT count(*) FROM changed)::integer, (SELECT count(*) FROM sent)::integer INTO v_expired, v_sent;

    RETURN jsonb_build_object('success', true, 'expired_contracts_updated', v_expired, 'notifications_sent', v_sent);
END
$$;

REVOKE ALL ON FUNCTION public.get_contracts_created_by_user(uuid), public.get_contract_changes(uuid),
    public.daily_contract_expiry_check() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_contracts_created_by_user(uuid), public.get_contract_changes(uuid)
    TO authenticated, service_role;
-- Started by every program at start, signed in or not.
GRANT EXECUTE ON FUNCTION public.daily_contract_expiry_check() TO anon, authenticated, service_role;
