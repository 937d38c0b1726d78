-- The manager dashboard's asset figures counted where the rows are: a firm
-- with ten thousand elevators should not send every one of them (and every
-- building, customer and contract) to the program to be counted there. The
-- rules are the ones the program applies to the lists it used to read: the
-- elevator list's active rule, an elevator's fee for a month, the customer and
-- building lists' active rules, and the contracts opened this month and
-- ending in 1 to 30 whole days. Runs as the caller, so the row rules decide
-- what is counted, as they decide what those lists hold.

-- An elevator's maintenance fee for a month of the year: the monthly fee in
-- its maintenance months, and outside them what its off-season policy says.
-- One expression, so that it is folded into the query that sums it.
CREATE FUNCTION logic.fee_for_month(p_fee numeric, p_months integer[], p_policy text, p_discounted numeric,
                                    p_month integer) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_months IS NULL THEN p_fee
        WHEN 0 = ANY (p_months) THEN
            CASE p_policy WHEN 'full' THEN p_fee WHEN 'discount' THEN coalesce(p_discounted, 0) ELSE 0 END
        WHEN p_month = ANY (p_months) THEN p_fee
        WHEN p_policy = 'discount' THEN coalesce(p_discounted, 0)
        WHEN p_policy = 'none' THEN 0
        ELSE p_fee
    END
$$;
GRANT EXECUTE ON FUNCTION logic.fee_for_month(numeric, integer[], text, numeric, integer) TO authenticated, service_role;

CREATE FUNCTION public.get_manager_dashboard_figures(p_now timestamptz)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    v_month integer := firm.month_of(p_now);
    v_month_start timestamptz := firm.month_start(firm.year_of(p_now), firm.month_of(p_now));
    v_elevators jsonb;
BEGIN
    IF NOT auth.is_staff() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'only staff read the dashboard figures' USING ERRCODE = '42501';
    END IF;
    IF p_now IS NULL THEN
        RAISE EXCEPTION 'the moment of the figures must be given' USING ERRCODE = '22023';
    END IF;
    SELECT jsonb_build_object(
               'activeElevators', count(*),
               'redOrYellowElevators', count(*) FILTER (WHERE e.label_color IN ('red', 'yellow')),
               'monthFees', coalesce(sum(logic.fee_for_month(coalesce(e.monthly_maintenance_fee, 0), e.maintenance_months,
                                                             e.off_season_fee_policy, e.off_season_discounted_fee,
                                                             v_month)), 0))
    INTO v_elevators
    FROM public.elevators e
    WHERE e.is_active AND e.status <> 'outOfService' AND e.include_in_maintenance;
    RETURN v_elevators || jsonb_build_object(
        'activeCustomers', (SELECT count(*) FROM public.profiles p
                            WHERE p.role = 'buildingManager' AND p.is_active AND p.status = 'active'),
        'activeBuildings', (SELECT count(*) FROM public.buildings b WHERE b.is_active),
        'contractsOpened', (SELECT count(*) FROM public.contracts c
                            WHERE c.created_at > v_month_start AND c.created_at < p_now),
        -- whole days to the end, truncated toward zero, from 1 to 30
        'contractsEndingSoon', (SELECT count(*) FROM public.contracts c
                                WHERE c.contract_end_date >= p_now + interval '86400 seconds'
                                  AND c.contract_end_date < p_now + interval '2678400 seconds'));
END
$$;
GRANT EXECUTE ON FUNCTION public.get_manager_dashboard_figures(timestamptz) TO authenticated, service_role;
