-- A manager's manual change of a contract's status, with what follows from it,
-- in one transaction: an expired contract tells its own customer (the one the
-- row names, never one a caller picks), a renewed one marks the contract it
-- renewed as replaced. The edge action "updateContractStatus" runs this as
-- the caller, so both paths refuse whom the other refuses.
CREATE FUNCTION public.update_contract_status(contract_id uuid, new_status text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_row public.contracts%ROWTYPE;
    v_building text;
    v_notified integer := 0;
BEGIN
    IF auth.role() IS DISTINCT FROM 'service_role' AND NOT auth.is_manager() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme durumunu yalnızca yöneticiler değiştirebilir');
    END IF;
    IF new_status IS NULL OR new_status NOT IN ('pending_signatures', 'active', 'expired', 'renewed', 'replaced',
                                                'cancelled') THEN
        RETURN jsonb_build_object('success', false, 'error', 'Geçersiz sözleşme durumu');
    END IF;

    SELECT * INTO v_row FROM public.contracts c WHERE c.id = update_contract_status.contract_id FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme bulunamadı');
    END IF;

    UPDATE public.contracts c SET status = new_status, updated_at = now() WHERE c.id = v_row.id;

    IF new_status = 'expired' AND v_row.status IS DISTINCT FROM 'expired' AND v_row.customer_id IS NOT NULL
       AND EXISTS (SELECT 1 FROM public.profiles p WHERE p.id = v_row.customer_id) THEN
        SELECT coalesce(nullif(v_row.building_name, ''), b.name, 'Bina') INTO v_building
        FROM (SELECT 1) one LEFT JOIN public.buildings b ON b.id = v_row.building_id;
        INSERT INTO public.notifications (user_id, type, title, message, related_id, related_type, is_read, category)
        VALUES (v_row.customer_id, 'contractExpired', 'Sözleşmeniz Sona Erdi',
                v_building || ' binası için bakım sözleşmeniz sona erdi.', v_row.id::text, 'contract', false,
                'contract');
        v_notified := 1;
    ELSIF new_status = 'renewed' AND v_row.original_contract_id IS NOT NULL THEN
        UPDATE public.contracts c SET status = 'replaced', updated_at = now() WHERE c.id = v_row.original_contract_id;
    END IF;

    RETURN jsonb_build_object('success', true, 'contractId', v_row.id, 'status', new_status,
                              'notificationsSent', v_notified);
END
$$;

REVOKE ALL ON FUNCTION public.update_contract_status(uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.update_contract_status(uuid, text) TO authenticated, service_role;

-- The table path of the same notice: a contract's expiry is told only to the
-- customer that contract names, whoever writes the row.
CREATE FUNCTION auth.is_contract_customer(p_related_id text, p_user_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM public.contracts c
                   WHERE c.id::text = p_related_id AND c.customer_id = p_user_id)
$$;
REVOKE ALL ON FUNCTION auth.is_contract_customer(text, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_contract_customer(text, uuid) TO authenticated, service_role;
CREATE POLICY notifications_contract_expiry_recipient ON public.notifications AS RESTRICTIVE FOR INSERT
    TO authenticated
    WITH CHECK (type IS DISTINCT FROM 'contractExpired' OR auth.is_contract_customer(related_id, user_id));
