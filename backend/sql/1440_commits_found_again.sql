-- A staged contract or renewal is committed once: its reply is kept under
-- its session, and the same commit sent again (its first answer lost, the
-- program checking) answers that reply instead of "not staged". A second
-- commit waiting on the first's stage finds the stage gone and the reply
-- kept.
CREATE TABLE internal.committed_stagings (
    session_id uuid NOT NULL,
    kind text NOT NULL CHECK (kind IN ('contract', 'renewal')),
    staged_by uuid NOT NULL,
    reply jsonb NOT NULL,
    committed_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (session_id, kind)
);
REVOKE ALL ON internal.committed_stagings FROM PUBLIC;

-- The reply of a commit, kept for its session (a month: long after any
-- program still checks it).
CREATE FUNCTION internal.keep_committed_reply(p_session uuid, p_kind text, p_reply jsonb) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    DELETE FROM internal.committed_stagings s WHERE s.committed_at < now() - interval '31 days';
    INSERT INTO internal.committed_stagings (session_id, kind, staged_by, reply)
    VALUES (p_session, p_kind, auth.uid(), p_reply)
    ON CONFLICT DO NOTHING;
    RETURN p_reply;
END
$$;
REVOKE ALL ON FUNCTION internal.keep_committed_reply(uuid, text, jsonb) FROM PUBLIC;

-- The kept reply of the caller's own commit of that session, marked as found
-- again; none when the session was never committed.
CREATE FUNCTION internal.committed_reply(p_session uuid, p_kind text) RETURNS jsonb
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT s.reply || jsonb_build_object('existing', true)
    FROM internal.committed_stagings s
    WHERE s.session_id = p_session AND s.kind = p_kind AND s.staged_by = auth.uid()
$$;
REVOKE ALL ON FUNCTION internal.committed_reply(uuid, text) FROM PUBLIC;

SELECT internal.mend_function(
    'internal.commit_staged_contract(uuid, text, text)',
    'RETURN jsonb_build_object(''success'', false, ''error'', ''Hazırlanmış sözleşme bulunamadı'', ''code'', ''not_staged'');',
    'RETURN coalesce(internal.committed_reply(commit_staged_contract.session_id, ''contract''),
                        jsonb_build_object(''success'', false, ''error'', ''Hazırlanmış sözleşme bulunamadı'',
                                           ''code'', ''not_staged''));');
SELECT internal.mend_function(
    'internal.commit_staged_contract(uuid, text, text)',
    'RETURN jsonb_build_object(''success'', true, ''contractId'', v_contract, ''customerId'', v_customer,
                              ''buildingId'', v_building, ''elevatorIds'', to_jsonb(v_ids),
                              ''documentNumber'', v_number);',
    'RETURN internal.keep_committed_reply(v_stage.session_id, ''contract'',
        jsonb_build_object(''success'', true, ''contractId'', v_contract, ''customerId'', v_customer,
                           ''buildingId'', v_building, ''elevatorIds'', to_jsonb(v_ids),
                           ''documentNumber'', v_number));');

SELECT internal.mend_function(
    'public.commit_staged_renewal(uuid)',
    'RETURN jsonb_build_object(''success'', false, ''error'', ''Hazırlanmış yenileme bulunamadı'', ''code'', ''not_staged'');',
    'RETURN coalesce(internal.committed_reply(commit_staged_renewal.session_id, ''renewal''),
                        jsonb_build_object(''success'', false, ''error'', ''Hazırlanmış yenileme bulunamadı'',
                                           ''code'', ''not_staged''));');
SELECT internal.mend_function(
    'public.commit_staged_renewal(uuid)',
    'RETURN jsonb_build_object(''success'', true, ''contractId'', v_id, ''documentNumber'', v_number);',
    'RETURN internal.keep_committed_reply(v_stage.session_id, ''renewal'',
        jsonb_build_object(''success'', true, ''contractId'', v_id, ''documentNumber'', v_number));');
