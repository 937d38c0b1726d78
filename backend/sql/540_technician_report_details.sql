-- The entries behind a technician's monthly figures, in the shape the report
-- documents list them: the buildings and elevators taken into and out of
-- maintenance in the month, the contracts made or imported, the elevators out
-- of their maintenance season, the issues repaired for a fee or free, and the
-- fees of what came and went. Merged over the figures of the month's report.

CREATE FUNCTION internal.technician_report_details(p_technician uuid, p_year integer, p_month integer) RETURNS jsonb
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
DECLARE
    month_start timestamptz := make_timestamptz(p_year, p_month, 1, 0, 0, 0, 'UTC');
    month_end timestamptz := make_timestamptz(p_year, p_month, 1, 0, 0, 0, 'UTC') + interval '1 month';
    result jsonb;
BEGIN
    WITH my_buildings AS (
        SELECT b.* FROM public.buildings b WHERE b.id IN (SELECT internal.technician_building_ids(p_technician))
    ), my_elevators AS (
        SELECT e.*, coalesce(e.monthly_maintenance_fee, 0) AS fee,
               -- a season is the list of maintenance months; none means all year
               (e.maintenance_months IS NULL OR cardinality(e.maintenance_months) = 0
                OR p_month = ANY (e.maintenance_months)) AS in_season
        FROM public.elevators e WHERE e.building_id IN (SELECT id FROM my_buildings)
    ), seasonal AS (
        SELECT e.*, CASE WHEN e.in_season THEN e.fee
                         WHEN e.off_season_fee_policy = 'none' THEN 0
                         WHEN e.off_season_fee_policy = 'discount'
                             THEN coalesce(e.off_season_discounted_fee, e.fee)
                         ELSE e.fee END AS period_fee
        FROM my_elevators e WHERE e.is_active
    ), building_elevators AS (
        SELECT b.id, count(e.id) AS elevator_count, string_agg(e.serial_number, ', ' ORDER BY e.serial_number) AS serials,
               coalesce(sum(e.fee), 0) AS total_fee
        FROM my_buildings b LEFT JOIN my_elevators e ON e.building_id = b.id GROUP BY b.id
    ), added_buildings AS (
        SELECT b.* FROM my_buildings b WHERE b.created_at >= month_start AND b.created_at < month_end
    ), month_contracts AS (
        SELECT c.*, p.name AS creator_name,
               (SELECT count(*) FROM public.contract_elevator_links l WHERE l.contract_id = c.id) AS linked
        FROM public.contracts c LEFT JOIN public.profiles p ON p.id = c.created_by
        WHERE c.building_id IN (SELECT id FROM my_buildings) AND c.created_at >= month_start AND c.created_at < month_end
    ), resolved AS (
        SELECT i.*, (coalesce(i.payment_status, '') <> 'free' AND coalesce(i.total_cost, 0) > 0) AS paid
        FROM public.issues i
        WHERE i.technician_id = p_technician AND i.status = 'resolved'
          AND coalesce(i.resolved_at, i.updated_at) >= month_start AND coalesce(i.resolved_at, i.updated_at) < month_end
    )
    SELECT jsonb_build_object(
        'current_monthly_fee', (SELECT coalesce(sum(period_fee), 0) FROM seasonal),
        'active_buildings', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                'id', b.id, 'name', b.name, 'building_id', b.id, 'building_name', b.name, 'type', b.type,
                'address', b.address, 'district', b.district, 'province', b.province, 'activation_date', b.created_at,
                'elevator_count', be.elevator_count, 'elevator_serials', be.serials, 'total_monthly_fee', be.total_fee)
                ORDER BY b.created_at, b.name), '[]')
            FROM added_buildings b JOIN building_elevators be ON be.id = b.id WHERE b.is_active),
        -- elevators added to buildings already in maintenance; those of a new building come with it
        'active_elevators', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                'id', e.id, 'elevator_id', e.id, 'building_name', e.building_name, 'elevator_serial', e.serial_number,
                'serial_number', e.serial_number, 'monthly_fee', e.fee, 'activation_date', e.created_at)
                ORDER BY e.created_at, e.id), '[]')
            FROM my_elevators e WHERE e.is_active AND e.created_at >= month_start AND e.created_at < month_end
              AND e.building_id NOT IN (SELECT id FROM added_buildings)),
        'inactive_buildings', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                'id', b.id, 'name', b.name, 'building_id', b.id, 'building_name', b.name,
                'deactivation_reason', b.deactivation_reason, 'deactivation_date', b.deactivation_date,
                'elevator_count', be.elevator_count, 'elevator_serials', be.serials, 'total_monthly_fee', be.total_fee)
                ORDER BY b.deactivation_date, b.name), '[]')
            FROM my_buildings b JOIN building_elevators be ON be.id = b.id
            WHERE NOT b.is_active AND b.deactivation_date >= month_start AND b.deactivation_date < month_end),
        'inactive_elevators', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                'id', e.id, 'elevator_id', e.id, 'building_name', e.building_name, 'serial_number', e.serial_number,
                'deactivation_reason', e.deactivation_reason, 'deactivation_date', e.deactivation_date,
                'monthly_fee', e.fee) ORDER BY e.deactivation_date, e.id), '[]')
            FROM my_elevators e JOIN my_buildings b ON b.id = e.building_id
            WHERE NOT e.is_active AND b.is_active
              AND e.deactivation_date >= month_start AND e.deactivation_date < month_end),
        'contract_buildings', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                'contract_id', c.id, 'building_id', c.building_id, 'building_name', c.building_name,
                'contract_source', c.contract_source, 'elevator_count', c.linked,
                'total_maintenance_fee', coalesce(c.monthly_maintenance_fee, 0), 'created_by_name', c.creator_name,
                'contract_created_at', c.created_at, 'contract_start_date', c.contract_start_date,
                'contract_end_date', c.contract_end_date) ORDER BY c.created_at), '[]')
            FROM month_contracts c WHERE c.contract_source <> 'import'),
        'import_contracts', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                'contract_id', c.id, 'building_id', c.building_id, 'building_name', c.building_name,
                'contract_source', c.contract_source, 'elevator_count', c.linked,
                'total_maintenance_fee', coalesce(c.monthly_maintenance_fee, 0), 'created_by_name', c.creator_name,
                'imported_by', c.creator_name, 'contract_created_at', c.created_at,
                'contract_start_date', c.contract_start_date, 'contract_end_date', c.contract_end_date)
                ORDER BY c.created_at), '[]')
            FROM month_contracts c WHERE c.contract_source = 'import'),
        'new_contracts_count', (SELECT count(*) FROM month_contracts WHERE contract_source = 'new'),
        'renewal_contracts_count', (SELECT count(*) FROM month_contracts WHERE contract_source = 'renewal'),
        'off_season_elevators', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                'elevator_id', s.id, 'building_name', s.building_name, 'serial_number', s.serial_number,
                'elevator_name', coalesce(s.custom_label, s.elevator_code, s.serial_number), 'monthly_fee', s.fee,
                'off_season_fee_policy', coalesce(s.off_season_fee_policy, 'full'), 'calculated_fee', s.period_fee)
                ORDER BY s.building_name, s.serial_number), '[]')
            FROM seasonal s WHERE NOT s.in_season),
        'new_maintenance_fee', (SELECT coalesce(sum(fee), 0) FROM my_elevators
                                WHERE is_active AND created_at >= month_start AND created_at < month_end),
        'cancelled_maintenance_fee', (SELECT coalesce(sum(fee), 0) FROM my_elevators
                                      WHERE deactivation_date >= month_start AND deactivation_date < month_end),
        'paid_issues_count', (SELECT count(*) FROM resolved WHERE paid),
        'free_issues_count', (SELECT count(*) FROM resolved WHERE NOT paid),
        'paid_issues_cost', (SELECT coalesce(sum(total_cost), 0) FROM resolved WHERE paid)
    ) INTO result;
    RETURN result;
END
$$;

CREATE OR REPLACE FUNCTION internal.store_technician_report(p_technician uuid, p_year integer, p_month integer) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    stored jsonb;
BEGIN
    INSERT INTO public.technician_monthly_reports (technician_id, technician_name, report_year, report_month, report_data)
    SELECT p.id, coalesce(p.name, ''), p_year, p_month,
           internal.build_technician_report(p.id, p_year, p_month)
               || internal.technician_report_details(p.id, p_year, p_month)
    FROM public.profiles p WHERE p.id = p_technician AND p.role = 'technician'
    ON CONFLICT (technician_id, report_year, report_month) DO UPDATE
        SET report_data = EXCLUDED.report_data, technician_name = EXCLUDED.technician_name, updated_at = now()
    RETURNING to_jsonb(technician_monthly_reports.*) INTO stored;
    RETURN stored;
END
$$;

REVOKE ALL ON FUNCTION internal.technician_report_details(uuid, integer, integer) FROM PUBLIC;
