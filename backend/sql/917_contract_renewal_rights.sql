-- A renewal is staged and committed only for a contract the caller reads
-- (a technician: those of the buildings in his care and those he wrote, as
-- the contracts' row rule has it; managers: any), and only with a PDF the
-- caller stored himself, so no technician renews, or lends his file to,
-- another building's contract through the procedures.
CREATE FUNCTION auth.may_renew_contract(p_contract public.contracts) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT p_contract.id IS NULL OR auth.is_manager()
        OR coalesce(auth.is_technician() AND (p_contract.created_by = auth.uid()
                                              OR p_contract.building_id IN (SELECT auth.my_technician_building_ids())),
                    false)
$$;
REVOKE ALL ON FUNCTION auth.may_renew_contract(public.contracts) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.may_renew_contract(public.contracts) TO authenticated, service_role;

-- Procedures are changed in place (internal.mend_function), so the other
-- changes made to them stay whatever order the migrations reached a database in.
CREATE OR REPLACE FUNCTION internal.mend_function(p_function regprocedure, p_from text, p_to text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    definition text := pg_get_functiondef(p_function);
BEGIN
    IF position(p_from IN definition) = 0 THEN
        RAISE EXCEPTION '% does not hold %', p_function, p_from;
    END IF;
    EXECUTE replace(definition, p_from, p_to);
END
$$;
REVOKE ALL ON FUNCTION internal.mend_function(regprocedure, text, text) FROM PUBLIC;

SELECT internal.mend_function(
    'public.stage_contract_renewal(uuid, uuid, timestamp, timestamp, numeric, text, jsonb, text, text, boolean, boolean)',
    '    v_refusal := internal.contract_renewal_refusal(v_contract);',
    '    IF NOT auth.may_renew_contract(v_contract) THEN
        RETURN jsonb_build_object(''success'', false, ''error'', ''Sözleşme bulunamadı'', ''code'', ''not_renewable'');
    END IF;
    v_refusal := internal.contract_renewal_refusal(v_contract);');
SELECT internal.mend_function(
    'public.stage_contract_renewal(uuid, uuid, timestamp, timestamp, numeric, text, jsonb, text, text, boolean, boolean)',
    'WHERE o.bucket_id = ''contracts'' AND o.name = v_key)',
    'WHERE o.bucket_id = ''contracts'' AND o.name = v_key
                                                     AND (auth.is_manager() OR o.owner = auth.uid()))');
SELECT internal.mend_function(
    'public.commit_staged_renewal(uuid)',
    '    v_refusal := internal.contract_renewal_refusal(v_contract);',
    '    IF NOT auth.may_renew_contract(v_contract) THEN
        RETURN jsonb_build_object(''success'', false, ''error'', ''Sözleşme bulunamadı'', ''code'', ''not_renewable'');
    END IF;
    v_refusal := internal.contract_renewal_refusal(v_contract);');
