-- A staged renewal's PDF is checked again when it is committed, as a staged
-- new contract's is: between the two the stager may have removed the file,
-- or another staging of the same file may have become a contract (two
-- renewals of one customer's contracts would otherwise share one file). The
-- lock keeps two commits of one file from both passing the check.
SELECT internal.mend_function(
    'public.commit_staged_renewal(uuid)',
    '    v_number := v_stage.document_number;',
    '    PERFORM pg_advisory_xact_lock(hashtext(''contract file '' || coalesce(logic.contract_file_key(v_stage.pdf_path), '''')));
    v_refusal := internal.staged_file_refusal(v_stage.pdf_path, v_stage.staged_by);
    IF v_refusal IS NOT NULL THEN
        RETURN jsonb_build_object(''success'', false, ''error'', v_refusal, ''code'', ''pdf_missing'');
    END IF;

    v_number := v_stage.document_number;');
