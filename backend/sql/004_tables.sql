-- The program's tables. Foreign keys carry the names that embedded reads use
-- as hints (buildings_manager_id_fkey, ...). Later migrations add columns.

CREATE TABLE public.profiles (
    id uuid PRIMARY KEY,
    email text,
    name text,
    phone text,
    role text NOT NULL DEFAULT 'technician',
    building_ids text[] NOT NULL DEFAULT '{}',
    is_active boolean NOT NULL DEFAULT true,
    identity_number text,
    certificate_number text,
    customer_code text,
    building_name text,
    company_name text,
    is_company boolean NOT NULL DEFAULT false,
    sms_notification boolean NOT NULL DEFAULT true,
    email_notification boolean NOT NULL DEFAULT true,
    status text NOT NULL DEFAULT 'active',
    title text,
    tax_number text,
    tax_office text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT profiles_id_fkey FOREIGN KEY (id) REFERENCES auth.users (id) ON DELETE CASCADE,
    CONSTRAINT profiles_email_key UNIQUE (email),
    CONSTRAINT profiles_role_check CHECK (role IN ('technician', 'manager', 'buildingManager'))
);
CREATE INDEX profiles_role_idx ON public.profiles (role, is_active);
CREATE INDEX profiles_phone_idx ON public.profiles (phone);
CREATE INDEX profiles_name_idx ON public.profiles (name);

CREATE TABLE public.buildings (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    name text NOT NULL,
    address text,
    district text,
    province text,
    city text,
    state text,
    country text,
    zip_code text,
    number_of_floors integer,
    number_of_blocks integer,
    type text,
    elevator_ids text[] NOT NULL DEFAULT '{}',
    manager_id uuid,
    primary_technician_id uuid,
    latitude double precision,
    longitude double precision,
    geocoded_at timestamptz,
    geocoding_source text,
    geocoding_confidence double precision,
    formatted_address text,
    is_confirmed boolean NOT NULL DEFAULT false,
    last_coordinate_update timestamptz,
    coordinate_update_count integer NOT NULL DEFAULT 0,
    is_active boolean NOT NULL DEFAULT true,
    status text NOT NULL DEFAULT 'active',
    deactivation_date timestamptz,
    deactivation_reason text,
    maintenance_number text,
    tax_number text,
    tax_office text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT buildings_manager_id_fkey FOREIGN KEY (manager_id) REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT buildings_primary_technician_id_fkey FOREIGN KEY (primary_technician_id)
        REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX buildings_manager_id_idx ON public.buildings (manager_id);
CREATE INDEX buildings_primary_technician_id_idx ON public.buildings (primary_technician_id);
CREATE INDEX buildings_active_name_idx ON public.buildings (is_active, name);
CREATE INDEX buildings_name_idx ON public.buildings (name);
CREATE INDEX buildings_created_at_idx ON public.buildings (created_at);

CREATE TABLE public.blocks (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    building_id uuid NOT NULL,
    name text NOT NULL,
    description text,
    floor_count integer,
    include_in_maintenance boolean NOT NULL DEFAULT true,
    is_in_maintenance boolean NOT NULL DEFAULT true,
    is_active boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT blocks_building_id_fkey FOREIGN KEY (building_id) REFERENCES public.buildings (id) ON DELETE CASCADE
);
CREATE INDEX blocks_building_id_idx ON public.blocks (building_id, is_active, name);

-- Elevator ids are texts: the id procedure makes "E-" + digits as well as UUIDs.
CREATE TABLE public.elevators (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    building_id uuid NOT NULL,
    block_id uuid,
    technician_id uuid,
    building_name text,
    block_name text,
    serial_number text,
    manufacturer text,
    model text,
    custom_label text,
    name text,
    elevator_code text,
    qr_code text,
    province text,
    district text,
    address text,
    building_address text,
    location text,
    location_in_building text,
    elevator_type text,
    label_color text,
    capacity_kg integer,
    capacity_persons integer,
    floors_served integer,
    monthly_maintenance_fee numeric,
    include_in_maintenance boolean NOT NULL DEFAULT true,
    include_vat boolean NOT NULL DEFAULT false,
    has_warranty boolean NOT NULL DEFAULT false,
    warranty_end_date timestamptz,
    status text NOT NULL DEFAULT 'active',
    is_active boolean NOT NULL DEFAULT true,
    needs_maintenance boolean NOT NULL DEFAULT false,
    last_maintenance_date timestamptz,
    last_inspection_date timestamptz,
    installed_date timestamptz,
    installation_date timestamptz,
    contract_start_date timestamptz,
    contract_end_date timestamptz,
    technical_specifications jsonb,
    building_info jsonb,
    notes text,
    maintenance_months integer[],
    off_season_fee_policy text,
    off_season_discounted_fee numeric,
    issue_ids text[] NOT NULL DEFAULT '{}',
    maintenance_ids text[] NOT NULL DEFAULT '{}',
    manager_name text,
    manager_contact text,
    deactivation_reason text,
    deactivation_date timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT elevators_building_id_fkey FOREIGN KEY (building_id) REFERENCES public.buildings (id) ON DELETE CASCADE,
    CONSTRAINT elevators_block_id_fkey FOREIGN KEY (block_id) REFERENCES public.blocks (id) ON DELETE SET NULL,
    CONSTRAINT elevators_technician_id_fkey FOREIGN KEY (technician_id) REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX elevators_building_id_idx ON public.elevators (building_id, is_active);
CREATE INDEX elevators_block_id_idx ON public.elevators (block_id);
CREATE INDEX elevators_technician_id_idx ON public.elevators (technician_id);
CREATE INDEX elevators_custom_label_idx ON public.elevators (custom_label);
CREATE INDEX elevators_warranty_idx ON public.elevators (has_warranty, warranty_end_date);

CREATE TABLE public.contracts (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    document_number text,
    title text,
    status text NOT NULL DEFAULT 'pending_signatures',
    customer_id uuid,
    building_id uuid,
    created_by uuid,
    customer_name text,
    building_name text,
    contract_start_date timestamptz,
    contract_end_date timestamptz,
    monthly_maintenance_fee numeric,
    has_warranty boolean NOT NULL DEFAULT false,
    warranty_end_date timestamptz,
    file_path text,
    contract_details jsonb,
    original_contract_id uuid,
    contract_source text NOT NULL DEFAULT 'new',
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT contracts_customer_id_fkey FOREIGN KEY (customer_id) REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT contracts_building_id_fkey FOREIGN KEY (building_id) REFERENCES public.buildings (id) ON DELETE SET NULL,
    CONSTRAINT contracts_created_by_fkey FOREIGN KEY (created_by) REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT contracts_original_contract_id_fkey FOREIGN KEY (original_contract_id)
        REFERENCES public.contracts (id) ON DELETE SET NULL
);
CREATE INDEX contracts_customer_id_idx ON public.contracts (customer_id);
CREATE INDEX contracts_building_id_idx ON public.contracts (building_id);
CREATE INDEX contracts_created_by_idx ON public.contracts (created_by);
CREATE INDEX contracts_status_idx ON public.contracts (status);
CREATE INDEX contracts_created_at_idx ON public.contracts (created_at);
CREATE INDEX contracts_original_contract_id_idx ON public.contracts (original_contract_id);

CREATE TABLE public.contract_elevator_links (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    contract_id uuid NOT NULL,
    elevator_id text NOT NULL,
    status text NOT NULL DEFAULT 'active',
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT contract_elevator_links_contract_id_fkey FOREIGN KEY (contract_id)
        REFERENCES public.contracts (id) ON DELETE CASCADE,
    CONSTRAINT contract_elevator_links_elevator_id_fkey FOREIGN KEY (elevator_id)
        REFERENCES public.elevators (id) ON DELETE CASCADE,
    CONSTRAINT contract_elevator_links_contract_id_elevator_id_key UNIQUE (contract_id, elevator_id)
);
CREATE INDEX contract_elevator_links_elevator_id_idx ON public.contract_elevator_links (elevator_id);

CREATE TABLE public.contract_changes (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    contract_id uuid NOT NULL,
    change_type text NOT NULL,
    change_details jsonb,
    created_by uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT contract_changes_contract_id_fkey FOREIGN KEY (contract_id) REFERENCES public.contracts (id) ON DELETE CASCADE,
    CONSTRAINT contract_changes_created_by_fkey FOREIGN KEY (created_by) REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX contract_changes_contract_id_idx ON public.contract_changes (contract_id, created_at);

CREATE TABLE public.maintenances (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    elevator_id text NOT NULL,
    technician_id uuid,
    technician_name text,
    date timestamptz NOT NULL DEFAULT now(),
    status text NOT NULL DEFAULT 'scheduled',
    maintenance_type text,
    description text,
    checklist jsonb,
    checklist_json jsonb,
    start_time timestamptz,
    end_time timestamptz,
    notes text,
    next_maintenance_notes text,
    photos text[] NOT NULL DEFAULT '{}',
    scheduled_date timestamptz,
    customer_rating numeric,
    is_periodic boolean NOT NULL DEFAULT false,
    maintenance_month integer,
    maintenance_year integer,
    replaced_parts jsonb,
    current_checklist_state jsonb,
    paused_checklist_state jsonb,
    current_notes text,
    current_photos text[],
    elapsed_time_seconds integer,
    last_paused_at timestamptz,
    building_name text,
    elevator_name text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT maintenances_elevator_id_fkey FOREIGN KEY (elevator_id) REFERENCES public.elevators (id) ON DELETE CASCADE,
    CONSTRAINT maintenances_technician_id_fkey FOREIGN KEY (technician_id) REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX maintenances_elevator_date_idx ON public.maintenances (elevator_id, date DESC);
CREATE INDEX maintenances_technician_date_idx ON public.maintenances (technician_id, date DESC);
CREATE INDEX maintenances_status_idx ON public.maintenances (status, updated_at);
CREATE INDEX maintenances_date_idx ON public.maintenances (date DESC);
CREATE INDEX maintenances_period_idx ON public.maintenances (elevator_id, is_periodic, maintenance_year, maintenance_month);

CREATE TABLE public.maintenance_photos (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    maintenance_id uuid NOT NULL,
    checklist_item_id text,
    photo_url text,
    media_type text NOT NULL DEFAULT 'image',
    file_size bigint,
    duration_seconds integer,
    uploaded_by uuid,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    description text,
    component_type text,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT maintenance_photos_maintenance_id_fkey FOREIGN KEY (maintenance_id)
        REFERENCES public.maintenances (id) ON DELETE CASCADE,
    CONSTRAINT maintenance_photos_uploaded_by_fkey FOREIGN KEY (uploaded_by) REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX maintenance_photos_maintenance_id_idx ON public.maintenance_photos (maintenance_id);

CREATE TABLE public.issues (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    elevator_id text NOT NULL,
    building_name text,
    title text,
    description text,
    technician_id uuid,
    technician_name text,
    building_manager_id uuid,
    detected_during_maintenance_id uuid,
    detected_by text,
    is_urgent boolean NOT NULL DEFAULT false,
    severity text NOT NULL DEFAULT 'medium',
    fault_category text,
    status text NOT NULL DEFAULT 'reported',
    is_archived boolean NOT NULL DEFAULT false,
    reported_at timestamptz NOT NULL DEFAULT now(),
    start_time timestamptz,
    end_time timestamptz,
    resolved_at timestamptz,
    estimated_time_hours integer,
    resolution_notes text,
    labor_cost numeric,
    parts_cost numeric,
    total_cost numeric,
    replaced_parts_notes text,
    payment_status text,
    manager_remarks text,
    parts_used jsonb,
    parts jsonb,
    images text[] NOT NULL DEFAULT '{}',
    photos text[] NOT NULL DEFAULT '{}',
    checklist_items jsonb,
    current_checklist_state jsonb,
    paused_checklist_state jsonb,
    current_notes text,
    current_photos text[],
    elapsed_time_seconds integer,
    last_paused_at timestamptz,
    is_manager_approved boolean NOT NULL DEFAULT false,
    manager_approval_date timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT issues_elevator_id_fkey FOREIGN KEY (elevator_id) REFERENCES public.elevators (id) ON DELETE CASCADE,
    CONSTRAINT issues_technician_id_fkey FOREIGN KEY (technician_id) REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT issues_building_manager_id_fkey FOREIGN KEY (building_manager_id)
        REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT issues_detected_during_maintenance_id_fkey FOREIGN KEY (detected_during_maintenance_id)
        REFERENCES public.maintenances (id) ON DELETE SET NULL
);
CREATE INDEX issues_elevator_reported_idx ON public.issues (elevator_id, reported_at DESC);
CREATE INDEX issues_technician_id_idx ON public.issues (technician_id, is_archived, status);
CREATE INDEX issues_status_idx ON public.issues (status, updated_at);
CREATE INDEX issues_reported_at_idx ON public.issues (reported_at);
CREATE INDEX issues_building_manager_id_idx ON public.issues (building_manager_id);
CREATE INDEX issues_detected_during_maintenance_id_idx ON public.issues (detected_during_maintenance_id);

CREATE TABLE public.issue_maintenance_links (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    issue_id uuid NOT NULL,
    maintenance_id uuid NOT NULL,
    link_type text NOT NULL DEFAULT 'issue_detected',
    status text NOT NULL DEFAULT 'pending',
    resolution_notes text,
    created_by uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT issue_maintenance_links_issue_id_fkey FOREIGN KEY (issue_id) REFERENCES public.issues (id) ON DELETE CASCADE,
    CONSTRAINT issue_maintenance_links_maintenance_id_fkey FOREIGN KEY (maintenance_id)
        REFERENCES public.maintenances (id) ON DELETE CASCADE
);
CREATE INDEX issue_maintenance_links_issue_id_idx ON public.issue_maintenance_links (issue_id);
CREATE INDEX issue_maintenance_links_maintenance_id_idx ON public.issue_maintenance_links (maintenance_id);

CREATE TABLE public.related_issues (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    issue_id uuid NOT NULL,
    related_issue_id uuid NOT NULL,
    relationship_type text NOT NULL,
    notes text,
    created_by uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT related_issues_issue_id_fkey FOREIGN KEY (issue_id) REFERENCES public.issues (id) ON DELETE CASCADE,
    CONSTRAINT related_issues_related_issue_id_fkey FOREIGN KEY (related_issue_id)
        REFERENCES public.issues (id) ON DELETE CASCADE
);
CREATE INDEX related_issues_issue_id_idx ON public.related_issues (issue_id);
CREATE INDEX related_issues_related_issue_id_idx ON public.related_issues (related_issue_id);

CREATE TABLE public.issue_photos (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    issue_id uuid NOT NULL,
    checklist_item_id text,
    photo_url text,
    media_type text NOT NULL DEFAULT 'image',
    file_size bigint,
    duration_seconds integer,
    uploaded_by uuid,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    description text,
    component_type text,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT issue_photos_issue_id_fkey FOREIGN KEY (issue_id) REFERENCES public.issues (id) ON DELETE CASCADE,
    CONSTRAINT issue_photos_uploaded_by_fkey FOREIGN KEY (uploaded_by) REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX issue_photos_issue_id_idx ON public.issue_photos (issue_id);

CREATE TABLE public.replaced_parts (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    issue_id uuid,
    maintenance_id uuid,
    name text NOT NULL,
    quantity integer NOT NULL DEFAULT 1,
    unit text NOT NULL DEFAULT 'ad.',
    unit_price numeric,
    is_free boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT replaced_parts_issue_id_fkey FOREIGN KEY (issue_id) REFERENCES public.issues (id) ON DELETE CASCADE,
    CONSTRAINT replaced_parts_maintenance_id_fkey FOREIGN KEY (maintenance_id)
        REFERENCES public.maintenances (id) ON DELETE CASCADE
);
CREATE INDEX replaced_parts_issue_id_idx ON public.replaced_parts (issue_id);
CREATE INDEX replaced_parts_maintenance_id_idx ON public.replaced_parts (maintenance_id);

CREATE TABLE public.periodic_maintenance_configs (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    elevator_id text NOT NULL,
    is_active boolean NOT NULL DEFAULT true,
    last_completed_month integer,
    last_completed_year integer,
    next_generation_date timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT periodic_maintenance_configs_elevator_id_fkey FOREIGN KEY (elevator_id)
        REFERENCES public.elevators (id) ON DELETE CASCADE,
    CONSTRAINT periodic_maintenance_configs_elevator_id_key UNIQUE (elevator_id)
);
CREATE INDEX periodic_maintenance_configs_created_at_idx ON public.periodic_maintenance_configs (created_at);
CREATE INDEX periodic_maintenance_configs_completed_idx
    ON public.periodic_maintenance_configs (is_active, last_completed_year, last_completed_month);

CREATE TABLE public.technician_notes (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    technician_id uuid NOT NULL,
    title text NOT NULL,
    content text,
    note_type text NOT NULL DEFAULT 'personal',
    priority text NOT NULL DEFAULT 'medium',
    category text NOT NULL DEFAULT 'general',
    building_id uuid,
    elevator_id text,
    issue_id uuid,
    maintenance_id uuid,
    is_completed boolean NOT NULL DEFAULT false,
    completed_at timestamptz,
    due_date timestamptz,
    reminder_datetime timestamptz,
    add_to_agenda boolean NOT NULL DEFAULT false,
    scheduled_date date,
    start_time text,
    end_time text,
    is_all_day boolean NOT NULL DEFAULT false,
    is_recurring boolean NOT NULL DEFAULT false,
    recurring_pattern jsonb,
    agenda_status text NOT NULL DEFAULT 'scheduled',
    photos text[] NOT NULL DEFAULT '{}',
    related_building_info jsonb,
    related_elevator_info jsonb,
    related_customer_info jsonb,
    related_maintenance_info jsonb,
    related_issue_info jsonb,
    issue_handling_option text,
    source_maintenance_checklist_items jsonb,
    source_maintenance_id uuid,
    assigned_by uuid,
    created_by uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT technician_notes_technician_id_fkey FOREIGN KEY (technician_id)
        REFERENCES public.profiles (id) ON DELETE CASCADE,
    CONSTRAINT technician_notes_assigned_by_fkey FOREIGN KEY (assigned_by) REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT technician_notes_building_id_fkey FOREIGN KEY (building_id) REFERENCES public.buildings (id) ON DELETE SET NULL,
    CONSTRAINT technician_notes_elevator_id_fkey FOREIGN KEY (elevator_id) REFERENCES public.elevators (id) ON DELETE SET NULL,
    CONSTRAINT technician_notes_issue_id_fkey FOREIGN KEY (issue_id) REFERENCES public.issues (id) ON DELETE SET NULL,
    CONSTRAINT technician_notes_maintenance_id_fkey FOREIGN KEY (maintenance_id)
        REFERENCES public.maintenances (id) ON DELETE SET NULL,
    CONSTRAINT technician_notes_note_type_check CHECK (note_type IN ('personal', 'manager_assigned', 'system_generated'))
);
CREATE INDEX technician_notes_technician_idx ON public.technician_notes (technician_id, created_at DESC);
CREATE INDEX technician_notes_issue_id_idx ON public.technician_notes (issue_id);
CREATE INDEX technician_notes_scheduled_idx ON public.technician_notes (scheduled_date);

CREATE TABLE public.technician_monthly_reports (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    technician_id uuid NOT NULL,
    technician_name text,
    report_year integer NOT NULL,
    report_month integer NOT NULL,
    report_data jsonb NOT NULL DEFAULT '{}'::jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT technician_monthly_reports_technician_id_fkey FOREIGN KEY (technician_id)
        REFERENCES public.profiles (id) ON DELETE CASCADE,
    CONSTRAINT technician_monthly_reports_period_key UNIQUE (technician_id, report_year, report_month)
);
CREATE INDEX technician_monthly_reports_period_idx ON public.technician_monthly_reports (report_year, report_month);

CREATE TABLE public.notifications (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id uuid NOT NULL,
    type text NOT NULL,
    title text,
    message text,
    is_read boolean NOT NULL DEFAULT false,
    category text,
    priority text,
    related_id text,
    related_type text,
    related_data jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT notifications_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE CASCADE
);
CREATE INDEX notifications_user_created_idx ON public.notifications (user_id, created_at DESC);
CREATE INDEX notifications_related_id_idx ON public.notifications (related_id, created_at DESC);
CREATE INDEX notifications_type_idx ON public.notifications (type, related_id);

CREATE TABLE public.entity_status_history (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    entity_id text NOT NULL,
    entity_type text NOT NULL,
    entity_name text,
    previous_status text,
    new_status text,
    previous_is_active boolean,
    new_is_active boolean,
    changed_fields jsonb,
    notes text,
    metadata jsonb,
    changed_by uuid,
    changed_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT entity_status_history_changed_by_fkey FOREIGN KEY (changed_by) REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX entity_status_history_type_changed_idx ON public.entity_status_history (entity_type, changed_at);
CREATE INDEX entity_status_history_changed_at_idx ON public.entity_status_history (changed_at);
CREATE INDEX entity_status_history_entity_id_idx ON public.entity_status_history (entity_id);

CREATE TABLE public.monthly_status_snapshots (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    snapshot_year integer NOT NULL,
    snapshot_month integer NOT NULL,
    is_finalized boolean NOT NULL DEFAULT false,
    activation_stats jsonb,
    deactivation_stats jsonb,
    detailed_activations jsonb,
    detailed_deactivations jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT monthly_status_snapshots_period_key UNIQUE (snapshot_year, snapshot_month)
);

CREATE TABLE public.system_configurations (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    key text NOT NULL,
    value jsonb,
    description text,
    updated_by uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT system_configurations_key_key UNIQUE (key),
    CONSTRAINT system_configurations_updated_by_fkey FOREIGN KEY (updated_by) REFERENCES public.profiles (id) ON DELETE SET NULL
);

CREATE TABLE public.company_contact (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    phone text NOT NULL DEFAULT '',
    email text NOT NULL DEFAULT '',
    address text NOT NULL DEFAULT '',
    working_hours text NOT NULL DEFAULT '',
    bank_accounts jsonb NOT NULL DEFAULT '[]'::jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
INSERT INTO public.company_contact DEFAULT VALUES;

CREATE TABLE public.technician_locations (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    technician_id uuid NOT NULL,
    latitude double precision NOT NULL,
    longitude double precision NOT NULL,
    accuracy double precision,
    heading double precision,
    speed double precision,
    "timestamp" timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT technician_locations_technician_id_fkey FOREIGN KEY (technician_id)
        REFERENCES public.profiles (id) ON DELETE CASCADE,
    CONSTRAINT technician_locations_technician_id_key UNIQUE (technician_id)
);

CREATE TABLE public.geocoding_cache (
    id bigserial PRIMARY KEY,
    query_key text NOT NULL,
    address text,
    city text,
    state text,
    country text,
    latitude double precision,
    longitude double precision,
    formatted_address text,
    confidence double precision,
    source text,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT geocoding_cache_query_key_key UNIQUE (query_key)
);

CREATE TABLE public.chat_conversations (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    type text NOT NULL DEFAULT 'one_to_one',
    name text,
    description text,
    avatar_url text,
    created_by uuid,
    last_message_id uuid,
    last_message_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT chat_conversations_created_by_fkey FOREIGN KEY (created_by) REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT chat_conversations_type_check CHECK (type IN ('one_to_one', 'group'))
);
CREATE INDEX chat_conversations_last_message_at_idx ON public.chat_conversations (last_message_at DESC);

CREATE TABLE public.chat_conversation_participants (
    conversation_id uuid NOT NULL,
    user_id uuid NOT NULL,
    role text NOT NULL DEFAULT 'member',
    joined_at timestamptz NOT NULL DEFAULT now(),
    last_read_at timestamptz,
    unread_count integer NOT NULL DEFAULT 0,
    is_muted boolean NOT NULL DEFAULT false,
    CONSTRAINT chat_conversation_participants_pkey PRIMARY KEY (conversation_id, user_id),
    CONSTRAINT chat_conversation_participants_conversation_id_fkey FOREIGN KEY (conversation_id)
        REFERENCES public.chat_conversations (id) ON DELETE CASCADE,
    CONSTRAINT chat_conversation_participants_user_id_fkey FOREIGN KEY (user_id)
        REFERENCES public.profiles (id) ON DELETE CASCADE
);
CREATE INDEX chat_conversation_participants_user_id_idx ON public.chat_conversation_participants (user_id);

CREATE TABLE public.chat_messages (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    conversation_id uuid NOT NULL,
    sender_id uuid,
    content text,
    message_type text NOT NULL DEFAULT 'text',
    file_url text,
    file_name text,
    file_size bigint,
    file_mime_type text,
    thumbnail_url text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    deleted_at timestamptz,
    CONSTRAINT chat_messages_conversation_id_fkey FOREIGN KEY (conversation_id)
        REFERENCES public.chat_conversations (id) ON DELETE CASCADE,
    CONSTRAINT chat_messages_sender_id_fkey FOREIGN KEY (sender_id) REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX chat_messages_conversation_created_idx ON public.chat_messages (conversation_id, created_at DESC);
