-- Monthly technician reports: the month's figures of one technician's
-- buildings and work, stored one row per technician and month, and the record
-- of the last generation.

-- The buildings in a technician's care: those naming them as primary
-- technician and those in their profile's building list.
CREATE FUNCTION internal.technician_building_ids(p_technician uuid) RETURNS SETOF uuid
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT b.id FROM public.buildings b
    WHERE b.primary_technician_id = p_technician
       OR b.id::text = ANY (coalesce((SELECT p.building_ids FROM public.profiles p WHERE p.id = p_technician), '{}'))
$$;

CREATE FUNCTION internal.build_technician_report(p_technician uuid, p_year integer, p_month integer) RETURNS jsonb
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
DECLARE
    month_start timestamptz := make_timestamptz(p_year, p_month, 1, 0, 0, 0, 'UTC');
    month_end timestamptz := make_timestamptz(p_year, p_month, 1, 0, 0, 0, 'UTC') + interval '1 month';
    result jsonb;
    parts_section jsonb;
BEGIN
    WITH my_buildings AS (
        SELECT b.* FROM public.buildings b WHERE b.id IN (SELECT internal.technician_building_ids(p_technician))
    ), my_elevators AS (
        SELECT e.* FROM public.elevators e WHERE e.building_id IN (SELECT id FROM my_buildings)
    ), current_status AS (
        SELECT jsonb_build_object(
            'total_buildings', (SELECT count(*) FROM my_buildings WHERE is_active),
            'total_elevators', (SELECT count(*) FROM my_elevators WHERE is_active),
            'total_monthly_fee', (SELECT coalesce(sum(monthly_maintenance_fee), 0) FROM my_elevators WHERE is_active)
        ) AS status
    )
    SELECT jsonb_build_object(
        'total_buildings', cs.status -> 'total_buildings',
        'total_elevators', cs.status -> 'total_elevators',
        'total_monthly_fee', cs.status -> 'total_monthly_fee',
        'current_monthly_fee', cs.status -> 'total_monthly_fee',
        'current_status', cs.status,
        'active_buildings', (SELECT coalesce(jsonb_agg(jsonb_build_object('id', id, 'name', name, 'address', address,
                                 'district', district) ORDER BY name), '[]') FROM my_buildings WHERE is_active),
        'inactive_buildings', (SELECT coalesce(jsonb_agg(jsonb_build_object('id', id, 'name', name,
                                 'deactivation_reason', deactivation_reason) ORDER BY name), '[]')
                               FROM my_buildings WHERE NOT is_active),
        'active_elevators', (SELECT coalesce(jsonb_agg(jsonb_build_object('id', id, 'serial_number', serial_number,
                                 'building_name', building_name, 'label_color', label_color,
                                 'monthly_maintenance_fee', monthly_maintenance_fee) ORDER BY id), '[]')
                             FROM my_elevators WHERE is_active),
        'inactive_elevators', (SELECT coalesce(jsonb_agg(jsonb_build_object('id', id, 'serial_number', serial_number,
                                   'building_name', building_name) ORDER BY id), '[]')
                               FROM my_elevators WHERE NOT is_active),
        'label_color_counts', jsonb_build_object(
            'red', (SELECT count(*) FROM my_elevators WHERE is_active AND label_color = 'red'),
            'yellow', (SELECT count(*) FROM my_elevators WHERE is_active AND label_color = 'yellow'),
            'green', (SELECT count(*) FROM my_elevators WHERE is_active AND label_color = 'green'),
            'blue', (SELECT count(*) FROM my_elevators WHERE is_active AND label_color = 'blue')),
        'buildings_added', (SELECT count(*) FROM my_buildings WHERE created_at >= month_start AND created_at < month_end),
        'buildings_removed', (SELECT count(*) FROM my_buildings
                              WHERE deactivation_date >= month_start AND deactivation_date < month_end),
        'elevators_added', (SELECT count(*) FROM my_elevators WHERE created_at >= month_start AND created_at < month_end),
        'elevators_removed', (SELECT count(*) FROM my_elevators
                              WHERE deactivation_date >= month_start AND deactivation_date < month_end),
        'contracts_count', (SELECT count(*) FROM public.contracts c WHERE c.building_id IN (SELECT id FROM my_buildings)
                                AND c.created_at >= month_start AND c.created_at < month_end),
        'new_contracts_fee', (SELECT coalesce(sum(c.monthly_maintenance_fee), 0) FROM public.contracts c
                              WHERE c.building_id IN (SELECT id FROM my_buildings) AND c.contract_source = 'new'
                                AND c.created_at >= month_start AND c.created_at < month_end),
        'renewal_contracts_fee', (SELECT coalesce(sum(c.monthly_maintenance_fee), 0) FROM public.contracts c
                                  WHERE c.building_id IN (SELECT id FROM my_buildings) AND c.contract_source = 'renewal'
                                    AND c.created_at >= month_start AND c.created_at < month_end),
        'import_contracts_count', (SELECT count(*) FROM public.contracts c
                                   WHERE c.building_id IN (SELECT id FROM my_buildings) AND c.contract_source = 'import'
                                     AND c.created_at >= month_start AND c.created_at < month_end),
        'import_contracts_fee', (SELECT coalesce(sum(c.monthly_maintenance_fee), 0) FROM public.contracts c
                                 WHERE c.building_id IN (SELECT id FROM my_buildings) AND c.contract_source = 'import'
                                   AND c.created_at >= month_start AND c.created_at < month_end),
        'resolved_issues_count', (SELECT count(*) FROM public.issues i WHERE i.technician_id = p_technician
                                      AND i.status = 'resolved'
                                      AND coalesce(i.resolved_at, i.updated_at) >= month_start
                                      AND coalesce(i.resolved_at, i.updated_at) < month_end),
        'total_maintenances', (SELECT count(*) FROM public.maintenances m WHERE m.technician_id = p_technician
                                   AND m.date >= month_start AND m.date < month_end),
        'completed_maintenances', (SELECT count(*) FROM public.maintenances m WHERE m.technician_id = p_technician
                                       AND m.status = 'completed' AND m.date >= month_start AND m.date < month_end)
    ) INTO result
    FROM current_status cs;

    -- parts replaced on the issues the technician resolved in the month
    WITH resolved AS (
        SELECT i.id, i.title, i.elevator_id, i.building_name, coalesce(i.resolved_at, i.updated_at) AS resolved_date,
               e.serial_number
        FROM public.issues i LEFT JOIN public.elevators e ON e.id = i.elevator_id
        WHERE i.technician_id = p_technician AND i.status = 'resolved'
          AND coalesce(i.resolved_at, i.updated_at) >= month_start AND coalesce(i.resolved_at, i.updated_at) < month_end
    ), used AS (
        SELECT r.*, p.name, p.quantity, p.unit, coalesce(p.unit_price, 0) AS unit_price, p.is_free,
               CASE WHEN p.is_free THEN 0 ELSE p.quantity * coalesce(p.unit_price, 0) END AS total
        FROM resolved r JOIN public.replaced_parts p ON p.issue_id = r.id
    ), per_issue AS (
        SELECT id, title, elevator_id, serial_number, building_name, resolved_date,
               jsonb_agg(jsonb_build_object('name', name, 'quantity', quantity, 'unit', unit, 'unit_price', unit_price,
                                            'is_free', is_free, 'total', total) ORDER BY name) AS parts,
               sum(total) AS parts_cost
        FROM used GROUP BY id, title, elevator_id, serial_number, building_name, resolved_date
    )
    SELECT jsonb_build_object(
        'resolved_issues_with_parts', coalesce((SELECT jsonb_agg(jsonb_build_object(
            'issue_id', id, 'issue_title', title, 'elevator_id', elevator_id, 'elevator_serial', serial_number,
            'building_name', building_name, 'resolved_date', resolved_date, 'parts', parts,
            'issue_total_parts_cost', parts_cost) ORDER BY resolved_date) FROM per_issue), '[]'),
        'monthly_parts_summary', jsonb_build_object(
            'total_issues_with_parts', (SELECT count(*) FROM per_issue),
            'total_parts_used', (SELECT coalesce(sum(quantity), 0) FROM used),
            'total_parts_cost', (SELECT coalesce(sum(total), 0) FROM used),
            'free_parts_count', (SELECT count(*) FROM used WHERE is_free))
    ) INTO parts_section;
    RETURN result || parts_section;
END
$$;

-- Computes and stores the month's report of one technician; returns the row.
CREATE FUNCTION internal.store_technician_report(p_technician uuid, p_year integer, p_month integer) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    stored jsonb;
BEGIN
    INSERT INTO public.technician_monthly_reports (technician_id, technician_name, report_year, report_month, report_data)
    SELECT p.id, coalesce(p.name, ''), p_year, p_month, internal.build_technician_report(p.id, p_year, p_month)
    FROM public.profiles p WHERE p.id = p_technician AND p.role = 'technician'
    ON CONFLICT (technician_id, report_year, report_month) DO UPDATE
        SET report_data = EXCLUDED.report_data, technician_name = EXCLUDED.technician_name, updated_at = now()
    RETURNING to_jsonb(technician_monthly_reports.*) INTO stored;
    RETURN stored;
END
$$;

-- Every active technician's report of a month; returns how many were stored.
CREATE FUNCTION internal.store_month_reports(p_year integer, p_month integer) RETURNS integer
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    technician uuid;
    stored integer := 0;
BEGIN
    IF p_month IS NULL OR p_month NOT BETWEEN 1 AND 12 OR p_year IS NULL OR p_year NOT BETWEEN 2000 AND 2100 THEN
        RAISE EXCEPTION 'month must be 1 to 12 and the year four digits' USING ERRCODE = '22023';
    END IF;
    FOR technician IN SELECT id FROM public.profiles WHERE role = 'technician' AND is_active ORDER BY name LOOP
        PERFORM internal.store_technician_report(technician, p_year, p_month);
        stored := stored + 1;
    END LOOP;
    RETURN stored;
END
$$;

CREATE FUNCTION internal.record_report_generation(p_year integer, p_month integer, p_date text) RETURNS void
LANGUAGE sql VOLATILE SET search_path = public, pg_temp AS $$
    INSERT INTO public.system_configurations (key, value, description)
    VALUES ('last_monthly_report_generation',
            jsonb_build_object('year', p_year, 'month', p_month, 'generated_at', coalesce(p_date, now()::text)),
            'Son aylık teknisyen raporu üretimi')
    ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value, updated_at = now()
$$;

-- The previous month (Turkish calendar) for every technician, recorded as the last generation.
CREATE FUNCTION public.generate_previous_month_reports() RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    previous timestamp := date_trunc('month', (now() AT TIME ZONE 'UTC') + interval '3 hours') - interval '1 month';
    stored integer;
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'only managers generate reports' USING ERRCODE = '42501';
    END IF;
    stored := internal.store_month_reports(extract(year FROM previous)::integer, extract(month FROM previous)::integer);
    PERFORM internal.record_report_generation(extract(year FROM previous)::integer,
                                              extract(month FROM previous)::integer, now()::text);
    RETURN stored;
END
$$;

CREATE FUNCTION public.update_report_generation_info(p_year integer, p_month integer, p_date text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'only managers record report generations' USING ERRCODE = '42501';
    END IF;
    IF p_month IS NULL OR p_month NOT BETWEEN 1 AND 12 OR p_year IS NULL THEN
        RAISE EXCEPTION 'month must be 1 to 12 and year given' USING ERRCODE = '22023';
    END IF;
    PERFORM internal.record_report_generation(p_year, p_month, p_date);
END
$$;

REVOKE ALL ON FUNCTION internal.technician_building_ids(uuid), internal.build_technician_report(uuid, integer, integer),
    internal.store_technician_report(uuid, integer, integer), internal.store_month_reports(integer, integer),
    internal.record_report_generation(integer, integer, text) FROM PUBLIC;
REVOKE ALL ON FUNCTION public.generate_previous_month_reports(), public.update_report_generation_info(integer, integer, text)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.generate_previous_month_reports(),
    public.update_report_generation_info(integer, integer, text) TO authenticated, service_role;
