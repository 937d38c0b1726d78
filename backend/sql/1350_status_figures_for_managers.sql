-- The status-change figures name customers with their phones and e-mails:
-- they are the managers' report, so the four procedures answer managers
-- (and the server's own jobs) and refuse everyone else with a reason.
CREATE OR REPLACE FUNCTION internal.may_read_status_history() RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF auth.is_manager() OR coalesce(auth.role() = 'service_role', false) THEN
        RETURN true;
    END IF;
    RAISE EXCEPTION 'Durum değişikliği raporları yalnızca yöneticilere açıktır' USING ERRCODE = '42501';
END
$$;
REVOKE ALL ON FUNCTION internal.may_read_status_history() FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.get_monthly_activation_stats_v2(p_year integer, p_month integer)
RETURNS TABLE (entity_type text, count integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM internal.may_read_status_history();
    RETURN QUERY SELECT * FROM internal.monthly_status_counts($1, $2, true);
END
$$;

CREATE OR REPLACE FUNCTION public.get_monthly_deactivation_stats_v3(p_year integer, p_month integer)
RETURNS TABLE (entity_type text, count integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM internal.may_read_status_history();
    RETURN QUERY SELECT * FROM internal.monthly_status_counts($1, $2, false);
END
$$;

CREATE OR REPLACE FUNCTION public.get_detailed_activations_v17(start_date timestamp, end_date timestamp) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM internal.may_read_status_history();
    RETURN internal.detailed_status_changes($1, $2, true);
END
$$;

CREATE OR REPLACE FUNCTION public.get_detailed_deactivations_v18(start_date timestamp, end_date timestamp) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM internal.may_read_status_history();
    RETURN internal.detailed_status_changes($1, $2, false);
END
$$;
