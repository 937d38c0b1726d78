-- The list firm: on top of the demo firm, more than two pages (of 50) of every
-- list the program pages, so that each list is read, shown and scrolled to its
-- last row page by page. 105 more technicians; 110 more customers, each with a
-- building of one elevator ("Liste Yapısı 001" ...) and its contract; Ayşe
-- Aydın's "Liste Sitesi" with 120 elevators, 120 done or halted maintenances,
-- 115 planned ones, 130 resolved issues and more than a page of the open and
-- the awaiting ones; the demo technician Ahmet Kaya serves it. Load it once,
-- after the demo firm (as the database's owner, or through seedListFirm).
BEGIN;

-- people -----------------------------------------------------------------------
CREATE TEMP TABLE list_people ON COMMIT DROP AS
SELECT md5('list-person-' || g)::uuid AS id, g, CASE WHEN g <= 105 THEN 'technician' ELSE 'buildingManager' END AS role
FROM generate_series(1, 215) g;
INSERT INTO auth.users (id, email, encrypted_password)
SELECT id, 'liste' || g || '@liste-firma.local', internal.crypt('liste-firma-' || g, internal.gen_salt('bf', 4))
FROM list_people;
INSERT INTO public.profiles (id, email, name, phone, role, title, customer_code, created_at)
SELECT id, 'liste' || g || '@liste-firma.local',
       CASE WHEN role = 'technician' THEN 'Liste Teknisyeni ' || lpad(g::text, 3, '0')
            ELSE 'Liste Müşterisi ' || lpad((g - 105)::text, 3, '0') END,
       '0543' || lpad(g::text, 7, '0'), role,
       CASE WHEN role = 'technician' THEN 'Tekniker' ELSE 'Site Yöneticisi' END,
       CASE WHEN role = 'buildingManager' THEN 'LST-' || lpad((g - 105)::text, 3, '0') END,
       now() - make_interval(days => 30 + g)
FROM list_people;

CREATE TEMP TABLE list_keys ON COMMIT DROP AS
SELECT (SELECT id FROM public.profiles WHERE phone = '05331000011') AS technician,
       (SELECT id FROM public.profiles WHERE phone = '05421000021') AS customer,
       (SELECT id FROM public.profiles WHERE phone = '05321000001') AS manager,
       md5('list-building-0')::uuid AS site;

-- buildings: Liste Sitesi (n = 0) and one for each new customer ---------------------
CREATE TEMP TABLE list_places (n int, province text, district text) ON COMMIT DROP;
INSERT INTO list_places VALUES (0, 'İSTANBUL', 'KADIKÖY'), (1, 'İSTANBUL', 'BEŞİKTAŞ'), (2, 'ANKARA', 'ÇANKAYA'),
    (3, 'İZMİR', 'BORNOVA'), (4, 'BURSA', 'NİLÜFER');
INSERT INTO public.buildings
SELECT (jsonb_populate_record(NULL::public.buildings, to_jsonb(b) || jsonb_build_object(
    'id', md5('list-building-' || g),
    'name', CASE WHEN g = 0 THEN 'Liste Sitesi' ELSE 'Liste Yapısı ' || lpad(g::text, 3, '0') END,
    'address', 'Liste Mah. ' || g || '. Sok. No:' || (g % 40 + 1),
    'district', p.district, 'city', p.district, 'province', p.province, 'state', p.province,
    'manager_id', CASE WHEN g = 0 THEN k.customer ELSE md5('list-person-' || (105 + g))::uuid END,
    'primary_technician_id', k.technician, 'maintenance_number', 'BKM-S' || lpad(g::text, 3, '0'),
    'elevator_ids', '[]'::jsonb, 'is_active', true, 'status', 'active',
    'created_at', now() - make_interval(days => 20 + g), 'updated_at', now() - make_interval(days => 10)))).*
FROM public.buildings b, list_keys k, generate_series(0, 110) g
JOIN list_places p ON p.n = g % 5
WHERE b.id = 'b0000000-0000-4000-8000-000000000001';

-- elevators: 120 in Liste Sitesi, one in each other building ---------------------------
INSERT INTO public.elevators
SELECT (jsonb_populate_record(NULL::public.elevators, to_jsonb(e) || jsonb_build_object(
    'id', 'E-9' || lpad(g::text, 8, '0'),
    'building_id', CASE WHEN g <= 120 THEN k.site ELSE md5('list-building-' || (g - 120))::uuid END,
    'block_id', NULL, 'block_name', NULL, 'technician_id', k.technician,
    'serial_number', 'LST-' || g, 'elevator_code', 'ASN-9' || lpad(g::text, 8, '0'), 'qr_code', NULL,
    'name', 'Liste ' || lpad(g::text, 3, '0'), 'custom_label', 'Liste ' || lpad(g::text, 3, '0'),
    'label_color', (ARRAY['green', 'blue', 'green', 'green'])[g % 4 + 1],
    'monthly_maintenance_fee', 1500 + (g % 20) * 100, 'is_active', true, 'status', 'active',
    'maintenance_ids', '[]'::jsonb, 'issue_ids', '[]'::jsonb,
    'created_at', now() - make_interval(days => 15 + g % 200)))).*
FROM public.elevators e, list_keys k, generate_series(1, 230) g
WHERE e.id = 'E-000000101';
UPDATE public.elevators e SET building_name = b.name, province = b.province, district = b.district,
    address = b.address, building_address = b.address, manager_name = m.name, manager_contact = m.phone
FROM public.buildings b LEFT JOIN public.profiles m ON m.id = b.manager_id
WHERE b.id = e.building_id AND e.id LIKE 'E-9%';
UPDATE public.buildings b SET elevator_ids = coalesce((SELECT array_agg(id ORDER BY id) FROM public.elevators e
    WHERE e.building_id = b.id), '{}')
WHERE b.maintenance_number LIKE 'BKM-S%';
UPDATE public.profiles p SET building_ids = coalesce((SELECT array_agg(b.id::text ORDER BY b.name) FROM public.buildings b
    WHERE b.primary_technician_id = p.id OR b.manager_id = p.id), '{}')
WHERE p.role IN ('technician', 'buildingManager');
INSERT INTO public.periodic_maintenance_configs (elevator_id, is_active, next_generation_date)
SELECT id, true, firm.month_end(firm.year_of(now()), firm.month_of(now())) FROM public.elevators WHERE id LIKE 'E-9%';

-- contracts: one for each new building ---------------------------------------------------
INSERT INTO public.contracts
SELECT (jsonb_populate_record(NULL::public.contracts, to_jsonb(c) || jsonb_build_object(
    'id', md5('list-contract-' || b.maintenance_number),
    'document_number', 'SZL-S-' || substr(b.maintenance_number, 6),
    'title', b.name || ' Bakım Sözleşmesi', 'customer_id', b.manager_id, 'customer_name', m.name,
    'building_id', b.id, 'building_name', b.name, 'file_path', NULL, 'original_contract_id', NULL,
    'contract_details', '{}'::jsonb,
    'status', (ARRAY['active', 'active', 'active', 'expired', 'pending_signatures'])[substr(b.maintenance_number, 6)::int % 5 + 1],
    'created_at', now() - make_interval(hours => substr(b.maintenance_number, 6)::int),
    'updated_at', now() - make_interval(hours => substr(b.maintenance_number, 6)::int)))).*
FROM public.contracts c, public.buildings b JOIN public.profiles m ON m.id = b.manager_id
WHERE c.id = 'd0000000-0000-4000-8000-000000000001' AND b.maintenance_number LIKE 'BKM-S%';
INSERT INTO public.contract_elevator_links (contract_id, elevator_id, status, created_at)
SELECT c.id, e.id, 'active', c.created_at
FROM public.contracts c JOIN public.elevators e ON e.building_id = c.building_id
WHERE c.document_number LIKE 'SZL-S-%';

-- maintenances of Liste Sitesi: one done (every tenth halted) in each of the past
-- months, and this month's planned ones (the firm's months) ----------------------------------
INSERT INTO public.maintenances (elevator_id, technician_id, technician_name, date, scheduled_date, status,
    maintenance_type, description, checklist, checklist_json, start_time, end_time, notes, is_periodic,
    maintenance_month, maintenance_year, replaced_parts, building_name, elevator_name, created_at, updated_at)
SELECT e.id, e.technician_id, t.name, d.day, d.day, CASE WHEN g % 10 = 0 THEN 'paused' ELSE 'completed' END,
       CASE WHEN g % 3 = 0 THEN 'REPAIR' ELSE 'PERIODIC' END, 'Liste bakımı ' || g,
       c.items, c.items, d.day + interval '9 hours',
       CASE WHEN g % 10 <> 0 THEN d.day + interval '9 hours' + make_interval(mins => 30 + g % 60) END,
       'Kontroller yapıldı.', g % 3 <> 0, firm.month_of(d.day), firm.year_of(d.day),
       CASE WHEN g % 4 = 0 THEN '[{"name": "Kapı kilit kontağı", "quantity": 1, "unit": "ad."}]'::jsonb ELSE '[]'::jsonb END,
       e.building_name, e.custom_label, d.day, d.day + interval '10 hours'
FROM generate_series(1, 120) g
JOIN public.elevators e ON e.id = 'E-9' || lpad(g::text, 8, '0')
JOIN public.profiles t ON t.id = e.technician_id
CROSS JOIN LATERAL (SELECT (date_trunc('month', firm.wall(now())) - make_interval(months => 1 + g % 11)
                           + make_interval(days => g % 27, hours => g % 7)) AT TIME ZONE firm.zone() AS day) d
CROSS JOIN (SELECT '[{"title": "Makine dairesi kontrolü", "is_suitable": true},
    {"title": "Kapı kilitleri ve kontakları", "is_suitable": true}]'::jsonb AS items) c;

INSERT INTO public.maintenances (elevator_id, technician_id, technician_name, date, scheduled_date, status,
    maintenance_type, description, is_periodic, maintenance_month, maintenance_year, building_name, elevator_name,
    created_at, updated_at)
SELECT e.id, CASE WHEN g % 3 = 0 THEN e.technician_id END, CASE WHEN g % 3 = 0 THEN t.name END, d.day, d.day,
       CASE WHEN g % 3 = 0 THEN 'assigned' ELSE 'scheduled' END, 'PERIODIC', 'Aylık periyodik bakım', true,
       firm.month_of(now()), firm.year_of(now()), e.building_name, e.custom_label,
       now() - interval '3 days', now() - interval '3 days'
FROM generate_series(1, 115) g
JOIN public.elevators e ON e.id = 'E-9' || lpad(g::text, 8, '0')
JOIN public.profiles t ON t.id = e.technician_id
CROSS JOIN LATERAL (SELECT now() + make_interval(days => 1 + g % 20, mins => g) AS day) d;

-- issues: 125 open (71 of them in Liste Sitesi, 3 in each of 18 other buildings),
-- 112 awaiting approval (60 in Liste Sitesi, 2 in each of 26 others), 130 resolved
-- in Liste Sitesi ----------------------------------------------------------------------------
CREATE TEMP TABLE list_issues ON COMMIT DROP AS
SELECT g, 'reported' AS status, CASE WHEN g <= 71 THEN (g - 1) % 120 + 1 ELSE 120 + (g - 72) / 3 + 1 END AS elevator
FROM generate_series(1, 125) g
UNION ALL
SELECT 200 + g, 'PendingApproval', CASE WHEN g <= 60 THEN (g - 1) % 120 + 1 ELSE 138 + (g - 61) / 2 + 1 END
FROM generate_series(1, 112) g
UNION ALL
SELECT 400 + g, 'resolved', (g - 1) % 120 + 1 FROM generate_series(1, 130) g;
INSERT INTO public.issues (elevator_id, building_name, title, description, technician_id, technician_name,
    building_manager_id, detected_by, is_urgent, severity, fault_category, status, reported_at, start_time, end_time,
    resolved_at, resolution_notes, labor_cost, parts_cost, total_cost, payment_status, is_manager_approved,
    manager_approval_date, created_at, updated_at)
SELECT e.id, e.building_name,
       (ARRAY['Kapı geç kapanıyor', 'Asansör katlar arasında kaldı', 'Aşırı gürültü', 'Buton çalışmıyor',
              'Kabin aydınlatması arızalı'])[i.g % 5 + 1] || ' ' || i.g,
       'Liste arızası ' || i.g, e.technician_id, t.name, b.manager_id, 'customer', i.g % 7 = 0,
       (ARRAY['low', 'medium', 'high', 'critical'])[i.g % 4 + 1], (ARRAY['Mekanik', 'Elektrik', 'Kapı'])[i.g % 3 + 1],
       i.status, r.at,
       CASE WHEN i.status <> 'reported' THEN r.at + interval '2 hours' END,
       CASE WHEN i.status <> 'reported' THEN r.at + interval '4 hours' END,
       CASE WHEN i.status = 'resolved' THEN r.at + interval '1 day' END,
       CASE WHEN i.status <> 'reported' THEN 'Arıza giderildi.' END,
       CASE WHEN i.status = 'resolved' THEN 400 END, CASE WHEN i.status = 'resolved' THEN i.g % 3 * 250 END,
       CASE WHEN i.status = 'resolved' THEN 400 + i.g % 3 * 250 END,
       CASE WHEN i.status = 'resolved' THEN (ARRAY['free', 'paid', 'unpaid'])[i.g % 3 + 1] END,
       i.status = 'resolved', CASE WHEN i.status = 'resolved' THEN r.at + interval '1 day' END, r.at,
       r.at + interval '1 day'
FROM list_issues i
JOIN public.elevators e ON e.id = 'E-9' || lpad(i.elevator::text, 8, '0')
JOIN public.buildings b ON b.id = e.building_id
JOIN public.profiles t ON t.id = e.technician_id
CROSS JOIN LATERAL (SELECT now() - make_interval(hours => 6 + i.g * 5) AS at) r;

UPDATE public.elevators e SET last_maintenance_date = m.last, maintenance_ids = m.ids
FROM (SELECT elevator_id, max(end_time) FILTER (WHERE status = 'completed') AS last,
             array_agg(id::text ORDER BY date) AS ids
      FROM public.maintenances WHERE elevator_id LIKE 'E-9%' GROUP BY elevator_id) m
WHERE m.elevator_id = e.id;
UPDATE public.elevators e SET issue_ids = i.ids
FROM (SELECT elevator_id, array_agg(id::text) AS ids FROM public.issues WHERE elevator_id LIKE 'E-9%'
      GROUP BY elevator_id) i
WHERE i.elevator_id = e.id;
COMMIT;
